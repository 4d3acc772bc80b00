/*
 * Reads and writes per-user text values in the registry store under a key path built from an
 * application and a section name. getSetting falls back to a caller's default when no value is
 * stored, and saveSetting creates the key before writing. The main window's geometry is kept as
 * four numbers written as text. They are read back through storedGeometryValue, which turns
 * unreadable or extreme numbers into defaults. fitOntoScreens keeps a window reachable by testing
 * a strip of its top edge against each screen. storeReadProblems gathers one message per store
 * root that cannot be read.
 */
#include "PelmoraApp/Settings.h"

#include "platform/registry/Store.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Numbers.h"

#include <algorithm>
#include <cmath>

namespace pelmoraapp {

using platform::registry::Root;
using platform::registry::Store;

QString settingsKeyPath(const QString &application, const QString &section)
{
    // Application "A" and section "S" give "Software\Program Settings\A\S".
    return QStringLiteral("Software\\Program Settings\\") + application + QLatin1Char('\\')
           + section;
}

QString getSetting(const QString &application, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const std::optional<QString> value =
        Store().queryValue(Root::CurrentUser, settingsKeyPath(application, section), key);
    // A stored value that is empty text is returned as it is; only an absent value takes the
    // default.
    return value ? *value : defaultValue;
}

bool saveSetting(const QString &application, const QString &section, const QString &key,
                 const QString &value)
{
    Store store;
    const QString path = settingsKeyPath(application, section);
    // The && short-circuits: setValue is not tried when the key cannot be created, and either
    // failure gives false.
    return store.createKey(Root::CurrentUser, path)
           && store.setValue(Root::CurrentUser, path, key, value);
}

float storedGeometryValue(const QString &text, float defaultValue)
{
    try {
        const double value = platform::runtime::toDouble(text);
        // isfinite rejects NaN and infinities; the bound keeps the value well inside float's
        // range, so the text "1e12" parses but still yields defaultValue.
        if (!std::isfinite(value) || std::abs(value) > 1e9)
            return defaultValue;
        return float(value);
    } catch (const platform::Error &) {
        return defaultValue;
    }
}

namespace {

float readValue(const QString &key, float defaultValue)
{
    // A missing key yields the default already formatted as text, which is then parsed again;
    // defaultValue is passed a second time so that a failed parse still ends at the same number.
    return storedGeometryValue(getSetting(applicationName, settingsSection, key,
                                          platform::runtime::singleText(defaultValue)),
                               defaultValue);
}

} // namespace

StoredGeometry readStoredGeometry()
{
    // g starts at the struct's defaults, so each field that cannot be read keeps its own default.
    StoredGeometry g;
    g.left = readValue(QStringLiteral("MainLeft"), g.left);
    g.top = readValue(QStringLiteral("MainTop"), g.top);
    g.width = readValue(QStringLiteral("MainWidth"), g.width);
    g.height = readValue(QStringLiteral("MainHeight"), g.height);
    return g;
}

void writeStoredGeometry(const StoredGeometry &g)
{
    using platform::runtime::singleText;
    // Written under the same four key names, and in the same order, that readStoredGeometry reads.
    saveSetting(applicationName, settingsSection, QStringLiteral("MainLeft"), singleText(g.left));
    saveSetting(applicationName, settingsSection, QStringLiteral("MainTop"), singleText(g.top));
    saveSetting(applicationName, settingsSection, QStringLiteral("MainWidth"), singleText(g.width));
    saveSetting(applicationName, settingsSection, QStringLiteral("MainHeight"),
                singleText(g.height));
}

QRect fitOntoScreens(const QRect &requested, const QList<QRect> &screens,
                     const QPoint &fallbackOffset)
{
    // With no screens there is nothing to test against, so the request comes back unchanged.
    if (screens.isEmpty())
        return requested;
    // No larger than all the screens together.
    QRect bounds;
    // A default QRect is null, and uniting a null rect with another gives the other, so bounds
    // starts as the first screen and grows to the box around all of them, including any gaps.
    for (const QRect &screen : screens)
        bounds = bounds.united(screen);
    // Only the size is capped; the top-left corner is kept. Screens of 1920x1080 and 1280x1024
    // side by side give bounds of 3200x1080, so a 4000x900 request becomes 3200x900.
    const QRect window(requested.topLeft(), requested.size().boundedTo(bounds.size()));
    // The strip along the top edge where the title bar is: the user can drag the window back
    // as long as a piece of it shows.
    const int strip = std::max(1, std::min(window.height(), 24));
    const QRect top(window.topLeft(), QSize(window.width(), strip));
    for (const QRect &screen : screens) {
        const QRect seen = screen.intersected(top);
        // One screen must show at least 48 pixels of the strip's width (the whole width for a
        // narrower window) and more than half its height. For a 24-pixel strip, that means 13
        // rows.
        if (seen.width() >= std::min(window.width(), 48) && seen.height() >= strip / 2 + 1)
            return window;
    }
    // applyStoredGeometry lists the primary screen first, so the fallback lands there.
    const QRect &screen = screens.first();
    // The size is at least 1x1 even when the screen's own size is zero.
    const QSize size(std::clamp(window.width(), 1, std::max(1, screen.width())),
                     std::clamp(window.height(), 1, std::max(1, screen.height())));
    // The corner is first pulled left and up so the right and bottom edges stay on the screen
    // (right() is left + width - 1, hence the +1). It is then pushed right and down so it never
    // starts before the screen; the top-left wins when the window is wider or taller than the
    // screen. On a 1920x1080 screen at 0,0 with offset 67,67 and width 1900, x becomes min(67, 20)
    // = 20.
    QPoint corner = screen.topLeft() + fallbackOffset;
    corner.setX(std::min(corner.x(), screen.right() + 1 - size.width()));
    corner.setY(std::min(corner.y(), screen.bottom() + 1 - size.height()));
    corner.setX(std::max(corner.x(), screen.left()));
    corner.setY(std::max(corner.y(), screen.top()));
    return QRect(corner, size);
}

QStringList storeReadProblems()
{
    const Store store;
    QStringList problems;
    // Both roots are always checked; only a non-empty problem text is added, so an empty list
    // means both could be read.
    for (const Root root : {Root::CurrentUser, Root::LocalMachine}) {
        const QString problem = store.readProblem(root);
        if (!problem.isEmpty())
            problems.append(problem + QStringLiteral(" The settings it holds are not used."));
    }
    return problems;
}

} // namespace pelmoraapp
