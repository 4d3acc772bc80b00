/*
 * Creates the cube control and then talks to it only through Qt's meta-object system, by property
 * and method name. ensureControlRegistered compares the registered library with the one this
 * executable has loaded, and registers again only when they differ. createPelmoraControl calls it
 * first, creates the object by class name, and hands a PelmoraC02 a prepared property bag as if it
 * were a saved instance. The property and method helpers answer false or an invalid QVariant,
 * rather than throwing, when the control lacks the name or is null.
 */
#include "PelmoraApp/ControlHost.h"

#include "Control/core/PelmoraC02.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/PropertyBag.h"
#include "platform/forms/AppInfo.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/TextBounds.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QMetaProperty>
#include <QScreen>
#include <QWidget>

// The control library's self-registration; this program links that library.
extern "C" int DllRegisterServer();

namespace pelmoraapp {

QString controlLibrary()
{
    // The module is found from the address of a function the library exports, so the path names
    // the library actually loaded.
    return platform::forms::moduleFile(reinterpret_cast<const void *>(&DllRegisterServer));
}

void ensureControlRegistered()
{
    const QString registered = platform::automation::registeredLibrary(controlClass);
    // canonicalFilePath gives an empty string for a file that does not exist, so a missing
    // registered library makes `named` empty and forces registration.
    const QString own = QFileInfo(controlLibrary()).canonicalFilePath();
    const QString named =
        registered.isEmpty() ? QString() : QFileInfo(registered).canonicalFilePath();
    // Another build's library, or a moved one, would give the host a second copy of the
    // control's classes, or none.
    const bool current =
        !named.isEmpty() && QFileInfo(named).isFile() && (own.isEmpty() || named == own);
    if (current)
        return;
    if (DllRegisterServer() != platform::automation::serverOk)
        throw platform::Error(
            QStringLiteral("The class %1 cannot be registered").arg(controlClass));
}

namespace {

// The stored data of the host's control: the four font names and the chart page option.
void fillStoredInstance(platform::automation::PropertyBag &bag)
{
    const QString arial = QStringLiteral("Arial");
    for (const char *key : {"FontName", "FontDataName", "FontSubtotalName", "FontDataSubtotalName"})
        bag.writeProperty(QString::fromLatin1(key), arial, QString());
    // The key's reading default is True, so False is what gets stored.
    bag.writeProperty(QStringLiteral("PreviewChartInNewPage"), false, true);
}

} // namespace

QWidget *createPelmoraControl(QWidget *parent)
{
    ensureControlRegistered();
    QObject *object = platform::automation::createObject(controlClass, parent);
    auto *widget = qobject_cast<QWidget *>(object);
    // An object that is not a widget is deleted before the throw, because no caller receives it.
    if (!widget) {
        delete object;
        throw platform::Error(QStringLiteral("The class %1 is not a control").arg(controlClass));
    }
    // Only a PelmoraC02 reads the prepared bag; any other widget class is returned as it was
    // created.
    if (auto *control = qobject_cast<PelmoraC02 *>(widget)) {
        platform::automation::MemoryPropertyBag bag;
        fillStoredInstance(bag);
        control->UserControl_ReadProperties(bag);
    }
    return widget;
}

bool setControlProperty(QObject *control, const char *name, const QVariant &value)
{
    if (!control)
        return false;
    const QMetaObject *meta = control->metaObject();
    const int index = meta->indexOfProperty(name);
    // A read-only property is refused here; write itself answers false when the value cannot be
    // converted to the property's type.
    if (index < 0 || !meta->property(index).isWritable())
        return false;
    return meta->property(index).write(control, value);
}

QVariant controlProperty(const QObject *control, const char *name)
{
    if (!control)
        return QVariant();
    const QMetaObject *meta = control->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return QVariant();
    return meta->property(index).read(control);
}

namespace {

bool callBool(QObject *control, const char *method, const QString &argument)
{
    // Starts false, so a method that exists but does not set its return value still answers false.
    bool result = false;
    if (!control)
        return false;
    // A direct connection runs the method in this thread before invokeMethod returns, so `result`
    // is filled when read. invokeMethod fails when no doAction/writeView/replaceView taking a
    // QString and returning bool exists.
    if (!QMetaObject::invokeMethod(control, method, Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, result), Q_ARG(QString, argument)))
        return false;
    return result;
}

} // namespace

bool runAction(QObject *control, const QString &keyword)
{
    return callBool(control, "doAction", keyword);
}

bool writeView(QObject *control, const QString &file)
{
    return callBool(control, "writeView", file);
}

bool replaceView(QObject *control, const QString &file)
{
    return callBool(control, "replaceView", file);
}

void prepareControl(QObject *control, int languageId)
{
    // A property the control refuses leaves the control as it is.
    setControlProperty(control, "LanguageID", languageId);
    setControlProperty(control, "VisibleToolBar", false);
}

QString controlCaption(const QObject *control)
{
    return controlProperty(control, "Caption").toString();
}

QString windowCaption(const QObject *control, const QWidget &window)
{
    // The caption is bounded before it is measured, so the elision works on a text of limited
    // length.
    const QString caption = platform::runtime::boundedCaption(controlCaption(control));
    const QScreen *screen = window.screen();
    // A window not yet on a screen is elided to 1920 pixels.
    const int width = screen ? screen->availableGeometry().width() : 1920;
    return window.fontMetrics().elidedText(caption, Qt::ElideRight, width);
}

} // namespace pelmoraapp
