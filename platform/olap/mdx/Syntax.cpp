/*
 * Builds the canonical text forms of compound names and reads node fields out of the flat vectors
 * of a SyntaxTree. It also collects a binary operator chain's left spine without recursion and
 * shortens long text for messages.
 */
#include "platform/olap/mdx/Syntax.h"

#include <algorithm>

namespace platform::olap::mdx {

QString uniqueName(std::span<const NamePart> parts)
{
    QString out;
    for (const NamePart &part : parts) {
        if (!out.isEmpty())
            out += u'.';
        if (part.key)
            out += u'&';
        out += u'[';
        // Doubling "]" keeps a part's closing bracket unambiguous, so the part a]b becomes [a]]b].
        out += QString(part.text).replace(u']', QStringLiteral("]]"));
        out += u']';
    }
    return out;
}

QString nameKey(std::span<const NamePart> parts)
{
    return uniqueName(parts).toCaseFolded();
}

Operator Node::op() const
{
    const detail::NodeData &d = data();
    if (d.kind == NodeKind::Unary || d.kind == NodeKind::Binary)
        return Operator(d.sub);
    return Operator::None;
}

Flag Node::flag() const
{
    return Flag(data().sub);
}

const QString &Node::text() const
{
    static const QString empty;
    const detail::NodeData &d = data();
    // Nodes without a string return a shared static empty string, so the returned reference stays
    // valid.
    if (d.text == detail::NodeData::noText)
        return empty;
    return m_tree->m_strings[d.text];
}

bool Node::textIs(QStringView word) const
{
    return text().compare(word, Qt::CaseInsensitive) == 0;
}

std::span<const NamePart> Node::parts() const
{
    const detail::NodeData &d = data();
    // Other kinds use first and count for children, so reading them as name parts would index the
    // wrong vector.
    if (d.kind != NodeKind::Name)
        return {};
    return std::span<const NamePart>(m_tree->m_parts.data() + d.first, d.count);
}

std::vector<Node> binaryChain(const Node &node)
{
    std::vector<Node> chain;
    // For (a + b) - c given the "-" node, the loop pushes "-", then "+", and stops at a, so
    // reversing gives "+", "-".
    for (Node link = node; link.is(NodeKind::Binary); link = link.child(0))
        chain.push_back(link);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

QString quoted(QStringView text)
{
    constexpr qsizetype limit = 200;
    if (text.size() <= limit)
        return text.toString();
    // Cut to 200 UTF-16 units, then U+2026 is appended.
    return text.left(limit).toString() + QChar(0x2026);
}

} // namespace platform::olap::mdx
