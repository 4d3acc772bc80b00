// The control's stored-defaults commands: WRITEREGISTRY, WRITECHARTREGISTRY,
// WRITEPREVIEWREGISTRY and READREGISTRY.
#include "Control/core/PelmoraC02.h"
#include "Control/settings/Registry.h"
#include "Control/settings/StoredDefaults.h"
#include "platform/chart/Chart2D.h"
#include "platform/forms/MsgBox.h"
#include "platform/registry/Store.h"

using pelmora::defaults::Chart2DParts;
using pelmora::defaults::SectionRead;

namespace {

// Writes a section and tells the user, in the control's language, of the stored-defaults file
// when the write found it corrupt and set it aside, and of a write that failed, with its cause;
// answers whether it was written.
bool told(PelmoraC02 &control, const pelmora::defaults::Section &section)
{
    QString reason;
    const bool written = pelmora::defaults::writeSection(section, &reason);
    using namespace platform::forms;
    const platform::registry::Store store;
    const auto root =
        pelmora::registry::rootKeyFromName(pelmora::defaults::baseKey().section(u'\\', 0, 0));
    if (!root)
        return written;
    for (const platform::registry::Store::SetAside &aside : store.takeSetAside(*root))
        msgBox(control.message(22) + aside.renamedTo, OkOnly | Exclamation);
    if (!written)
        msgBox(control.message(21) + (reason.isEmpty() ? store.filePath(*root) : reason),
               OkOnly | Critical);
    return written;
}

} // namespace

bool PelmoraC02::writeRegistry()
{
    return told(*this, pelmora::defaults::formatSection(gridFormat, valueFormat, *controlFont));
}

bool PelmoraC02::writeChartRegistry()
{
    // Without a chart there is nothing to store.
    if (!grf2d)
        return false;
    return told(*this, pelmora::defaults::chartSection(Chart2DParts::of(*grf2d)));
}

bool PelmoraC02::writePreviewRegistry()
{
    return told(*this, pelmora::defaults::previewSection(previewOptions));
}

bool PelmoraC02::readRegistry()
{
    // The sections in order; the first value that cannot be set ends the reading, and what
    // was set stays. A control without a chart skips the chart section.
    bool result = false;
    if (pelmora::defaults::readSection(
            pelmora::defaults::formatSection(gridFormat, valueFormat, *controlFont))
            != SectionRead::Failed
        && (!grf2d
            || pelmora::defaults::readSection(
                   pelmora::defaults::chartSection(Chart2DParts::of(*grf2d)))
                   != SectionRead::Failed)
        && pelmora::defaults::readSection(pelmora::defaults::previewSection(previewOptions))
               != SectionRead::Failed)
        result = true;
    updFormat();
    return result;
}
