#include "GuiHarness.h"

#include "EndWatch.h"
#include "XvfbServer.h"
#include "app/AppController.h"
#include "eidlib.h"
#include "gapi/CallBackData.h"
#include "gapi/GAPI.h"
#include "settings/GUISettings.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegion>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <link.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace guitest {

namespace {

std::unique_ptr<XvfbServer> s_xvfb;
std::unique_ptr<QApplication> s_app;
int s_argc = 1;
char s_programName[] = "fasko-gui-tests";
char* s_argv[] = {s_programName, nullptr};
GuiProgram* s_current = nullptr;
int s_failureShots = 0;

void Collect(QObject* object, QSet<QObject*>& seen, QList<QObject*>& out) {
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    out << object;
    for (QObject* child : object->children())
        Collect(child, seen, out);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            Collect(child, seen, out);
    }
}

// Visible to a person: shown, and not faded out by itself or an item around it.
bool Shown(QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        const QVariant visible = object->property("visible");
        return !visible.isValid() || visible.toBool();
    }
    if (!item->isVisible() || !item->window())
        return false;
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (at->opacity() <= 0.0)
            return false;
    }
    return true;
}

QString CaseName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info)
        return QStringLiteral("outside-case");
    QString name = QString::fromUtf8(info->test_suite_name()) + "-" + QString::fromUtf8(info->name());
    return name.replace('/', '_');
}

// Mesa unloads its driver when the last OpenGL context goes; the driver's globals then no longer
// hold what it allocated, and the leak check at exit would report that memory. Pinning the loaded
// driver (it stays until the process ends) keeps those roots in sight.
void KeepGraphicsDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos)
                static_cast<std::vector<std::string>*>(data)->push_back(path);
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Every case runs with a home of its own, so Qt's cache of compiled QML and Mesa's cache of compiled
// shaders would start empty in each one and every case would compile the whole interface again.
// Both caches are keyed by what they compile and written atomically, so all cases of a build share
// one. Mesa's software rasteriser renders in the rendering thread itself: its helper threads (one
// per core, in every test process) only contend with the other tests running beside it.
void ShareCompiledCaches() {
    const QByteArray caches = FASKO_GUI_TEST_CACHES;
    if (!qEnvironmentVariableIsSet("QML_DISK_CACHE_PATH"))
        qputenv("QML_DISK_CACHE_PATH", caches + "/qml");
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DIR"))
        qputenv("MESA_SHADER_CACHE_DIR", caches + "/mesa");
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS"))
        qputenv("LP_NUM_THREADS", "0");
}

// While the test holds a mouse button down, the window system's own mouse moves are dropped: they
// echo the harness's cursor moves (QCursor::setPos) late and without the button, and one that
// arrives after a later synthetic move would take a dragged item back along its way.
class WindowSystemMovesDropped : public QObject {
public:
    explicit WindowSystemMovesDropped(QWindow* window) : m_window(window) { m_window->installEventFilter(this); }
    ~WindowSystemMovesDropped() override { m_window->removeEventFilter(this); }
    WindowSystemMovesDropped(const WindowSystemMovesDropped&) = delete;
    WindowSystemMovesDropped& operator=(const WindowSystemMovesDropped&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    QWindow* m_window;
};

class FailureScreenshots : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (result.failed() && s_current && s_current->window())
            s_current->screenshot(QStringLiteral("FAILED-%1").arg(++s_failureShots));
    }
};

}  // namespace

void GuiEnvironment::SetUp() {
    s_xvfb = std::make_unique<XvfbServer>(kScreenWidth, kScreenHeight);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    // The card events register the card's certificates in NSS, which loads the project's PKCS#11
    // module; what that module keeps for its life reads as leaked once NSS unloads it at the end.
    qputenv("NSS_DISABLE_UNLOAD", "1");
    ShareCompiledCaches();
    s_app = std::make_unique<QApplication>(s_argc, s_argv);
    Velna::QUARN_InitSDK();
}

void GuiEnvironment::TearDown() {
    Velna::QUARN_ReleaseSDK();
    s_app.reset();
    s_xvfb.reset();
}

std::string ScreenshotFolder() { return FASKO_GUI_SCREENSHOTS; }

GuiProgram::GuiProgram(const QStringList& arguments, const StartSettings& start)
    : m_language(start.language), m_caseName(CaseName()) {
    {
        GUISettings settings;
        settings.setLanguage(start.language);
        settings.setNotShowHelpStartUp(!start.showStartHelp);
        settings.setShowAnimations(start.animations);
    }
    const long callbacksEndedBefore = CallBackRegistry::ended();
    m_program = std::make_unique<DesktopProgram>(arguments);
    m_window = m_program->window();
    if (!m_window)
        throw std::runtime_error("the interface did not load (qrc:/main.qml)");
    s_current = this;
    bool framed = false;
    QObject::connect(m_window, &QQuickWindow::frameSwapped, [&framed] { framed = true; });
    if (!QTest::qWaitForWindowExposed(m_window) || !waitFor([&framed] { return framed; }))
        throw std::runtime_error("the window never showed a frame");
    QObject::disconnect(m_window, &QQuickWindow::frameSwapped, nullptr, nullptr);
    KeepGraphicsDriverLoaded();
    // Each reader's card-event callback first reports the reader as it is (no change, told to no
    // page). The case starts once those reports have been handled, so that a card it puts in or
    // takes out later is a change that the callback reports, not the state it finds at its first
    // look.
    const long readers = m_program->gapi().getRetReaderList().size();
    if (!waitFor([&] { return CallBackRegistry::ended() >= callbacksEndedBefore + readers; }) ||
        !waitFor([] { return GAPI::runningEventCallbacks() == 0; }))
        ADD_FAILURE() << "the card events of the " << readers << " readers at the start never came";
    QCoreApplication::sendPostedEvents();
    waitSettled();
}

GuiProgram::~GuiProgram() {
    s_current = nullptr;
    // As the program ends: the interface's quit, the card tasks ended, the SDK released, then the
    // objects.
    m_program->gapi().quitApplication();
    m_program->gapi().waitForCardTasks();
    Velna::QUARN_ReleaseSDK();
    m_program.reset();
    Velna::QUARN_InitSDK();
}

QObject* GuiProgram::root() const { return m_window; }

QList<QObject*> GuiProgram::everything() const {
    QSet<QObject*> seen;
    QList<QObject*> all;
    Collect(m_window, seen, all);
    Collect(m_window->contentItem(), seen, all);
    return all;
}

QObject* GuiProgram::find(const QString& objectName) const {
    for (QObject* object : everything()) {
        if (object->objectName() == objectName && Shown(object))
            return object;
    }
    return nullptr;
}

QObject* GuiProgram::findAny(const QString& objectName) const {
    for (QObject* object : everything()) {
        if (object->objectName() == objectName)
            return object;
    }
    return nullptr;
}

QObject* GuiProgram::require(const QString& objectName) const {
    QObject* object = find(objectName);
    if (!object) {
        ADD_FAILURE() << "nothing visible named " << objectName.toStdString();
        throw std::runtime_error("missing item " + objectName.toStdString());
    }
    return object;
}

QQuickItem* GuiProgram::item(const QString& objectName) const {
    auto* item = qobject_cast<QQuickItem*>(require(objectName));
    if (!item) {
        ADD_FAILURE() << objectName.toStdString() << " is no item";
        throw std::runtime_error("not an item " + objectName.toStdString());
    }
    return item;
}

QString GuiProgram::text(const QString& objectName) const { return property(objectName, "text").toString(); }

QString GuiProgram::plainText(const QString& objectName) const {
    QObject* object = require(objectName);
    const int length = object->property("length").toInt();
    QString plain;
    if (QMetaObject::invokeMethod(object, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0), Q_ARG(int, length)))
        return plain;
    return object->property("text").toString();
}

QVariant GuiProgram::property(const QString& objectName, const char* name) const {
    QObject* object = findAny(objectName);
    if (!object) {
        ADD_FAILURE() << "nothing named " << objectName.toStdString();
        throw std::runtime_error("missing object " + objectName.toStdString());
    }
    return object->property(name);
}

void GuiProgram::waitLaidOut() const {
    // Positioners and layouts place their items when the window polishes them, at the start of the
    // next frame: an item that a change just moved (a text above it hidden by the last key) still
    // has its old place until then, and a click there would miss it. Every frame's polish runs on
    // this thread before the scene is synchronised, so the first synchronisation after this call
    // follows a polish that saw every change made so far.
    auto synced = std::make_shared<std::atomic<bool>>(false);
    const QMetaObject::Connection connection =
        QObject::connect(m_window, &QQuickWindow::afterSynchronizing, [synced] { *synced = true; });
    m_window->update();
    waitFor([&synced] { return synced->load(); }, 5000);
    QObject::disconnect(connection);
}

void GuiProgram::clickAt(QQuickItem* item, QPointF local) {
    const QPointer<QQuickItem> target(item);
    waitLaidOut();
    if (target.isNull()) {
        // A delegate that its model made anew while the window laid out (a menu refilled).
        ADD_FAILURE() << "the item to click went away before it could be clicked";
        throw std::runtime_error("item gone before the click");
    }
    if (local.x() < 0)
        local = QPointF(target->width() / 2, target->height() / 2);
    const QPoint point = target->mapToScene(local).toPoint();
    QCursor::setPos(m_window->mapToGlobal(point));
    QTest::mouseMove(m_window, point);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, point);
}

void GuiProgram::click(const QString& objectName) {
    // The item of that name once the window has placed the changes made so far: a list refilled
    // since has made its delegates anew.
    waitLaidOut();
    clickAt(item(objectName));
}

void GuiProgram::doubleClick(const QString& objectName) {
    waitLaidOut();
    QQuickItem* target = item(objectName);
    const QPoint point = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    const QPoint global = m_window->mapToGlobal(point);
    QCursor::setPos(global);
    QTest::mouseMove(m_window, point);
    for (int i = 0; i < 2; ++i) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QCoreApplication::postEvent(m_window,
                                        new QMouseEvent(type, point, global, Qt::LeftButton, held, Qt::NoModifier));
        }
    }
    QCoreApplication::sendPostedEvents(m_window);
}

void GuiProgram::drag(const QString& objectName, QPoint by, const std::function<void()>& midway) {
    QQuickItem* target = item(objectName);
    waitLaidOut();
    const QPoint start = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    const QPoint globalStart = m_window->mapToGlobal(start);
    QCursor::setPos(globalStart);
    const WindowSystemMovesDropped heldButton(m_window);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
    // Many small moves, each handled before the next, as a hand gives them; the last position is
    // given twice so that a move the window merged with the one before still arrives.
    constexpr int steps = 10;
    for (int i = 1; i <= steps + 1; ++i) {
        const QPoint offset = by * std::min(i, steps) / steps;
        QCursor::setPos(globalStart + offset);
        QTest::mouseMove(m_window, start + offset);
        QCoreApplication::processEvents();
        if (i == steps / 2 && midway)
            midway();
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, start + by);
}

void GuiProgram::key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_window, static_cast<Qt::Key>(key), modifiers);
}

void GuiProgram::activate() {
    m_window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window)) << "the window never became active";
}

bool GuiProgram::waitFor(const std::function<bool()>& condition, int timeoutMs) const {
    return QTest::qWaitFor(condition, timeoutMs);
}

QFileDialog* GuiProgram::waitFileDialog() const {
    QFileDialog* dialog = nullptr;
    waitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
                dialog = found;
        }
        return dialog != nullptr;
    });
    return dialog;
}

namespace {

// The name of the item or of the nearest named item around it.
QString NameAround(QQuickItem* item) {
    while (item != nullptr && item->objectName().isEmpty())
        item = item->parentItem();
    return item != nullptr ? item->objectName() : QString();
}

}  // namespace

QString GuiProgram::focusedName() const { return NameAround(m_window->activeFocusItem()); }

namespace {

// The part of the item that the window shows: its rectangle in the window, cut by every item around
// it that clips what it holds (a scrolled column) and by the window. Grown by `margin` first, for a
// focus frame drawn around the item.
QRect ShownRect(QQuickItem* item, qreal margin) {
    QRectF shown =
        item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-margin, -margin, margin, margin);
    for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
        if (at->clip())
            shown &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    }
    shown &= QRectF(0, 0, item->window()->width(), item->window()->height());
    return shown.toAlignedRect();
}

// What a person sees as the control: the item itself, or for a text that scrolls in a view of its
// own (the notes' box) that view, around which its focus shows.
QQuickItem* ControlSeen(QQuickItem* item) {
    QQuickItem* content = item->parentItem();
    QQuickItem* view = content ? content->parentItem() : nullptr;
    if (item->property("cursorRectangle").isValid() && view && view->inherits("QQuickFlickable"))
        return view;
    return item;
}

// How many pixels of the area, outside those ignored, differ between the two pictures by more than
// a shade: a focus frame that stands out changes a line of pixels by far more than that.
int PixelsChanged(const QImage& before, const QImage& after, const QRect& area, const QRegion& ignored) {
    constexpr int kShade = 64;
    int changed = 0;
    const QRect inside = area & before.rect() & after.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (ignored.contains(QPoint(x, y)))
                continue;
            const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            changed += difference > kShade ? 1 : 0;
        }
    }
    return changed;
}

}  // namespace

QString GuiProgram::focusNotShown(const QImage& before, const QImage& after, QQuickItem* from, QQuickItem* to) const {
    // Room for a frame drawn around the control rather than on it.
    constexpr qreal kFrameMargin = 6;
    constexpr int kFramePixels = 12;
    if (ShownRect(to, 0).isEmpty())
        return QStringLiteral("the control is out of view");
    const QRect area = ShownRect(ControlSeen(to), kFrameMargin);
    // What the control that had the focus shows differently now is no sign of the new one's focus,
    // unless the new one lies wholly inside it (a page that had the focus itself).
    const QRect left = from ? ShownRect(from, kFrameMargin) : QRect();
    QRegion ignored = left.contains(area) ? QRegion() : QRegion(left);
    // Nor is a text's blinking cursor: a line a few pixels wide, lit or not as the picture is taken,
    // which a person does not look for to find the focus.
    const QVariant cursor = to->property("cursorRectangle");
    if (cursor.isValid())
        ignored += to->mapRectToScene(cursor.toRectF()).toAlignedRect().adjusted(-2, -2, 2, 2);
    const int changed = PixelsChanged(before, after, area, ignored);
    if (changed < kFramePixels)
        return QStringLiteral("nothing visible changes there (%1 pixels in %2,%3 %4x%5)")
            .arg(changed)
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height());
    return QString();
}

void GuiProgram::movePointerAway() {
    // Below the window's bottom right corner, or above its top left one when the screen ends there.
    const QRect frame = m_window->frameGeometry();
    const QPoint outside = frame.bottom() + 2 < kScreenHeight ? frame.bottomRight() + QPoint(2, 2) : QPoint(0, 0);
    QCursor::setPos(outside);
    QTest::mouseMove(m_window, m_window->mapFromGlobal(outside));
    waitLaidOut();
}

QStringList GuiProgram::tabRound(bool forward, int limit) {
    // What the pointer hovers shows as the focus does: the keys alone change the window here.
    movePointerAway();
    const QString start = focusedName();
    const bool startIsStop = m_window->activeFocusItem() && m_window->activeFocusItem()->activeFocusOnTab();
    QSet<QString> seen = {start};
    QStringList reached;
    QImage before = m_window->grabWindow();
    QPointer<QQuickItem> from = m_window->activeFocusItem();
    for (int i = 0; i < limit; ++i) {
        if (forward)
            key(Qt::Key_Tab);
        else
            key(Qt::Key_Backtab, Qt::ShiftModifier);
        reached << focusedName();
        // Each stop shows that it has the focus: the window looks different there once it has.
        QImage after = m_window->grabWindow();
        QQuickItem* to = m_window->activeFocusItem();
        if (to && to != from) {
            const QString fault = focusNotShown(before, after, from.data(), to);
            EXPECT_TRUE(fault.isEmpty()) << (forward ? "Tab" : "Shift+Tab") << " to " << reached.last().toStdString()
                                         << ": " << fault.toStdString();
        }
        before = after;
        from = to;
        if (seen.contains(reached.last())) {
            // The round closes where it began; one from a place that Tab does not stop at closes
            // at its first stop. Any other stop that comes back keeps the focus from the rest.
            const bool closed = reached.last() == start || (!startIsStop && reached.last() == reached.first());
            EXPECT_TRUE(closed) << (forward ? "Tab" : "Shift+Tab") << " comes back to " << reached.last().toStdString()
                                << " before the round is closed (" << reached.join(", ").toStdString() << "): a trap";
            break;
        }
        seen.insert(reached.last());
    }
    return reached;
}

namespace {

// What holds the item's Tab chain: the dialog it lies in, or else the page loader and the page it
// shows; null for the menus.
QQuickItem* TabScope(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (at->inherits("QQuickPopupItem") || at->objectName() == QLatin1String("pageLoader"))
            return at;
    }
    return nullptr;
}

// The stops that Tab can give the focus to inside the scope, as Qt's focus chain takes them (shown,
// enabled, taking the focus on Tab), but the ends of a chain that only pass the focus on.
void CollectStops(QQuickItem* item, QStringList& names) {
    if (!item->isVisible() || !item->isEnabled())
        return;
    if (item->activeFocusOnTab() && !item->property("tabChainEnd").toBool() && !names.contains(NameAround(item)))
        names << NameAround(item);
    for (QQuickItem* child : item->childItems())
        CollectStops(child, names);
}

}  // namespace

bool GuiProgram::openFromSubMenu(const QString& menuItem, int subEntry, const QString& page) {
    click(menuItem);
    if (!waitSettled())
        return false;
    // The first page's reading ends first (a residence permit's entries show once it is read); a
    // page without a card reports that.
    dismissPopup();
    const QPointer<QObject> before = findAny(QStringLiteral("pageLoader"))->property("item").value<QObject*>();
    click(QStringLiteral("subMenuItem%1").arg(subEntry));
    return waitFor([&] { return before.isNull() && pageName() == page; }) && waitSettled();
}

void GuiProgram::checkTabRounds(const QString& start, const QStringList& round, const QStringList& back,
                                const QString& shot, const QString& name, TabStart startKind) {
    if (!waitFor([&] { return focusedName() == start; })) {
        ADD_FAILURE() << "the focus is on " << focusedName().toStdString() << ", not on " << start.toStdString();
        return;
    }
    // The page holder itself shows no focus: a page puts it on one of its controls or texts.
    EXPECT_NE(start.toStdString(), "pageLoader") << "the page left the focus with the page holder";
    // The table itself says a round: back to the start, or to the first stop from a start that is
    // none, each stop once on the way.
    QQuickItem* startItem = m_window->activeFocusItem();
    if (startKind == TabStart::Stop) {
        EXPECT_EQ(round.isEmpty() ? std::string() : round.last().toStdString(), start.toStdString())
            << "a round from a stop comes back to it";
    } else {
        EXPECT_FALSE(startItem && startItem->activeFocusOnTab()) << start.toStdString() << " is a stop of the round";
        EXPECT_TRUE(!round.isEmpty() && round.last() == round.first()) << "the round closes at its first stop";
    }
    const QStringList onTheWay = round.mid(0, round.size() - 1);
    EXPECT_EQ(QSet<QString>(onTheWay.begin(), onTheWay.end()).size(), onTheWay.size()) << "a stop twice in the round";
    QStringList stops;
    if (QQuickItem* scope = startItem ? TabScope(startItem) : nullptr)
        CollectStops(scope, stops);
    if (round == QStringList{start})
        checkOnlyStopShown(start);
    const QStringList reached = tabRound(true);
    EXPECT_EQ(reached.join(", ").toStdString(), round.join(", ").toStdString()) << "Tab";
    QStringList missed;
    for (const QString& stop : stops) {
        if (!reached.contains(stop))
            missed << stop;
    }
    EXPECT_EQ(missed.join(", ").toStdString(), "") << "stops of the page that Tab's round never reaches";
    EXPECT_EQ(tabRound(false).join(", ").toStdString(),
              (back.isEmpty() ? BackRound(round) : back).join(", ").toStdString())
        << "Shift+Tab";
    for (int i = 0; i < round.size() && focusedName() != shot; ++i)
        key(Qt::Key_Tab);
    EXPECT_EQ(focusedName().toStdString(), shot.toStdString());
    EXPECT_EQ(faultyTexts().join("\n").toStdString(), "");
    screenshot(name);
}

namespace {

// The pop-up that shows the item (its item in the window's overlay is around it), or null.
QObject* PopupAround(QQuickItem* item) {
    for (QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
        if (at->parent() != nullptr && at->parent()->inherits("QQuickPopup"))
            return at->parent();
    }
    return nullptr;
}

}  // namespace

void GuiProgram::checkOnlyStopShown(const QString& stop) {
    // Tab cannot take the focus away from a page's only control: the control is looked at with the
    // focus in the sub-menu, where the back keys put it, and back on the control. A pop-up keeps the
    // focus while it is open: its only control is looked at with the focus on the pop-up's text.
    QPointer<QQuickItem> control = m_window->activeFocusItem();
    auto* away = qobject_cast<QQuickItem*>(findAny(QStringLiteral("subMenuList")));
    if (QObject* popup = control ? PopupAround(control) : nullptr)
        away = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(control && away);
    away->forceActiveFocus();
    movePointerAway();
    const QImage before = m_window->grabWindow();
    control->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(focusedName().toStdString(), stop.toStdString());
    const QString fault = focusNotShown(before, m_window->grabWindow(), nullptr, control);
    EXPECT_TRUE(fault.isEmpty()) << "the focus on " << stop.toStdString() << ": " << fault.toStdString();
}

QStringList BackRound(const QStringList& round) {
    if (round.isEmpty())
        return round;
    // The round's stops before its last one: all of them, or those after the first stop when the
    // round closes there.
    const int from = round.size() > 1 && round.first() == round.last() ? 1 : 0;
    QStringList back;
    for (int i = round.size() - 2; i >= from; --i)
        back << round[i];
    back << round.last();
    return back;
}

void GuiProgram::checkBackKeys(const QString& start) {
    if (!waitFor([&] { return focusedName() == start; })) {
        ADD_FAILURE() << "the focus is on " << focusedName().toStdString() << ", not on " << start.toStdString();
        return;
    }
    const QString page = pageName();
    QObject* subMenu = findAny(QStringLiteral("subMenuList"));
    ASSERT_NE(subMenu, nullptr);
    const int entry = subMenu->property("currentIndex").toInt();
    const struct {
        Qt::Key key;
        const char* name;
    } backKeys[] = {{Qt::Key_Escape, "Escape"}, {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Left, "Left"}};
    for (const auto& back : backKeys) {
        SCOPED_TRACE(back.name);
        key(back.key);
        if (!waitFor([&] { return subMenu->property("activeFocus").toBool(); }, 5000)) {
            ADD_FAILURE() << back.name << " from " << start.toStdString() << " left the focus on "
                          << focusedName().toStdString();
            return;
        }
        // The page stays shown under its entry; an expanded page's menu goes back to its first page.
        if (pageName() == page) {
            EXPECT_EQ(subMenu->property("currentIndex").toInt(), entry);
        }
        for (int i = 0; i < subMenu->property("count").toInt() && subMenu->property("currentIndex").toInt() != entry;
             ++i)
            key(Qt::Key_Down);
        const QPointer<QObject> before = findAny(QStringLiteral("pageLoader"))->property("item").value<QObject*>();
        key(Qt::Key_Enter, Qt::KeypadModifier);
        if (!waitFor([&] { return before.isNull() && pageName() == page; }, 10000)) {
            ADD_FAILURE() << "keypad Enter on the sub-menu entry did not open " << page.toStdString() << " again";
            return;
        }
        if (!waitSettled() || !waitIdle() || !waitFor([&] { return focusedName() == start; })) {
            ADD_FAILURE() << page.toStdString() << " opened again puts the focus on " << focusedName().toStdString();
            return;
        }
    }
}

void GuiProgram::checkEscapeLeavesTextField(const QString& field) {
    SCOPED_TRACE(field.toStdString());
    if (!waitFor([&] { return find(field) != nullptr && property(field, "enabled").toBool(); }, 10000)) {
        ADD_FAILURE() << field.toStdString() << " is not there to type in";
        return;
    }
    click(field);
    if (!waitFor([&] { return focusedName() == field; }, 5000)) {
        ADD_FAILURE() << "a click into " << field.toStdString() << " left the focus on " << focusedName().toStdString();
        return;
    }
    const QPointer<QObject> typedIn = require(field);
    const QString before = typedIn->property("text").toString();
    key(Qt::Key_1);
    const QString typed = typedIn->property("text").toString();
    EXPECT_NE(typed, before) << "the key typed nothing";
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return findAny(QStringLiteral("subMenuList"))->property("activeFocus").toBool(); }, 5000))
        << "Escape left the focus on " << focusedName().toStdString();
    // A page that stays shown keeps the text (an expanded page gives way to its menu's first one).
    if (!typedIn.isNull()) {
        EXPECT_EQ(typedIn->property("text").toString(), typed);
    }
}

QString GuiProgram::state() const { return findAny(QStringLiteral("mainForm"))->property("state").toString(); }

QString GuiProgram::pageName() const {
    auto* loader = qobject_cast<QQuickItem*>(findAny(QStringLiteral("pageLoader")));
    const QVariant page = loader ? loader->property("item") : QVariant();
    auto* pageItem = page.value<QObject*>();
    return pageItem ? pageItem->objectName() : QString();
}

bool GuiProgram::waitIdle() const {
    const GAPI& gapi = m_program->gapi();
    // Two looks in a row with no task, with the answers delivered in between: a handler that
    // starts the next reading shows up in the second look.
    for (int quietLooks = 0; quietLooks < 2;) {
        if (!waitFor([&gapi] { return gapi.runningCardTasks() == 0; }))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        quietLooks = gapi.runningCardTasks() == 0 ? quietLooks + 1 : 0;
    }
    return true;
}

bool GuiProgram::waitSpinnersGone() const {
    return waitFor([this] {
        for (QObject* object : everything()) {
            auto* indicator = qobject_cast<QQuickItem*>(object);
            if (indicator == nullptr || !indicator->inherits("QQuickBusyIndicator") || !Shown(indicator))
                continue;
            if (indicator->property("running").toBool())
                return false;
            // Stopped, but still fading out.
            auto* content = indicator->property("contentItem").value<QQuickItem*>();
            if (content != nullptr && content->opacity() > 0)
                return false;
        }
        return true;
    });
}

int GuiProgram::framesDrawnWithin(int ms) const {
    // Swapped on the rendering thread.
    auto frames = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection connection =
        QObject::connect(m_window, &QQuickWindow::frameSwapped, [frames] { ++*frames; });
    QTest::qWait(ms);
    QObject::disconnect(connection);
    return frames->load();
}

int GuiProgram::framesOnceQuiet(int ms) const {
    constexpr int kQuietSpanMs = 500, kQuietLooks = 20;
    for (int look = 0; look < kQuietLooks && framesDrawnWithin(kQuietSpanMs) != 0; ++look) {
    }
    return framesDrawnWithin(ms);
}

QStringList GuiProgram::running() const {
    QStringList found;
    for (QObject* object : everything()) {
        const QVariant running = object->property("running");
        if (running.isValid() && running.toBool())
            found << QString::fromLatin1(object->metaObject()->className()) + " " + object->objectName() + " in " +
                         (object->parent() ? object->parent()->objectName() : QString());
    }
    return found;
}

bool GuiProgram::popupShown() const {
    QObject* popup = findAny(QStringLiteral("generalPopUp"));
    return popup != nullptr && popup->property("visible").toBool();
}

QString GuiProgram::popupTextOutside() const {
    QQuickItem* text = item(QStringLiteral("generalPopUpBodyText"));
    QQuickItem* ok = item(QStringLiteral("generalPopUpOk"));
    auto* content = property(QStringLiteral("generalPopUp"), "contentItem").value<QQuickItem*>();
    if (!text || !ok || !content || !content->parentItem())
        return QStringLiteral("no general pop-up");
    auto scene = [](QQuickItem* of, QSizeF size) { return of->mapRectToScene(QRectF(QPointF(0, 0), size)); };
    const QRectF shown =
        scene(text, QSizeF(text->property("contentWidth").toReal(), text->property("contentHeight").toReal()));
    const QRectF popup = scene(content->parentItem(), content->parentItem()->size());
    const QRectF room(popup.left(), popup.top(), popup.width(), scene(ok, ok->size()).top() - popup.top());
    QStringList outside;
    auto describe = [](const QRectF& r) {
        return QStringLiteral("(%1, %2 to %3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    };
    if (!room.contains(shown))
        outside << QStringLiteral("the text %1 beyond its room %2").arg(describe(shown), describe(room));
    if (!QRectF(0, 0, m_window->width(), m_window->height()).contains(popup))
        outside << QStringLiteral("the pop-up %1 beyond the window").arg(describe(popup));
    return outside.join(QStringLiteral("; "));
}

bool GuiProgram::dismissPopup() {
    EXPECT_TRUE(waitIdle());
    return closePopup();
}

bool GuiProgram::closePopup() {
    // A pop-up that the program closed is still visible while it fades out, but no longer opened:
    // it goes by itself. One fading in takes the click once it is opened.
    EXPECT_TRUE(waitFor([this] {
        QObject* popup = findAny(QStringLiteral("generalPopUp"));
        return !popupShown() || (popup != nullptr && popup->property("opened").toBool());
    }));
    if (!popupShown())
        return false;
    EXPECT_TRUE(clickPopupOk());
    return true;
}

bool GuiProgram::clickPopupOk() {
    QObject* popup = findAny(QStringLiteral("generalPopUp"));
    // A dialog over it takes the click (one that fades out goes by itself).
    if (!waitFor([this] { return topPopup() == QLatin1String("generalPopUp"); })) {
        ADD_FAILURE() << "the general pop-up stays under " << topPopup().toStdString() << ": its OK cannot be clicked";
        return false;
    }
    QSignalSpy reopened(popup, SIGNAL(opened()));
    click(QStringLiteral("generalPopUpOk"));
    // Until its fading has ended: its modal shade takes the clicks before that.
    return waitFor([&] { return !popupShown() || (!reopened.isEmpty() && popup->property("opened").toBool()); });
}

QString GuiProgram::topPopup() const {
    // A pop-up's item lives in the window's overlay, which draws its children, and hands them the
    // clicks, by their z and then in the order they were put in it.
    QHash<QQuickItem*, QString> names;
    QQuickItem* overlay = nullptr;
    for (QObject* object : everything()) {
        // Tool tips and menus take no clicks beside them.
        if (!object->inherits("QQuickPopup") || !object->property("modal").toBool())
            continue;
        auto* content = object->property("contentItem").value<QQuickItem*>();
        QQuickItem* item = content ? content->parentItem() : nullptr;
        if (item && item->isVisible() && item->parentItem()) {
            names.insert(item, object->objectName());
            overlay = item->parentItem();
        }
    }
    if (!overlay)
        return QString();
    QList<QQuickItem*> order = overlay->childItems();
    std::stable_sort(order.begin(), order.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (names.contains(*it))
            return names.value(*it);
    }
    return QString();
}

bool GuiProgram::waitSettled() const {
    return waitFor([this] {
        auto width = [this](const char* name) {
            return qobject_cast<QQuickItem*>(findAny(QString::fromLatin1(name)))->width();
        };
        const QString current = state();
        const double all = width("mainView");
        double main = 0.25, sub = 0.25, content = 0.50;
        if (current == "STATE_FIRST_RUN") {
            main = 0.50, sub = 0.0, content = 0.50;
        } else if (current == "STATE_HOME") {
            main = 1.0, sub = 0.0, content = 0.0;
        } else if (current == "STATE_EXPAND") {
            main = 0.25, sub = 0.02, content = 0.73;
        }
        auto near = [all](double actual, double fraction) { return qAbs(actual - fraction * all) < 0.5; };
        const double listOpacity = findAny(QStringLiteral("subMenuList"))->property("opacity").toDouble();
        const bool listDone =
            current == "STATE_EXPAND" ? listOpacity == 0.0 : (current != "STATE_NORMAL" || listOpacity == 1.0);
        return near(width("mainMenuView"), main) && near(width("subMenuView"), sub) &&
               near(width("contentPagesView"), content) && listDone;
    });
}

QStringList GuiProgram::faultyTexts() const {
    QStringList faults;
    for (QObject* object : everything()) {
        if (!qobject_cast<QQuickItem*>(object) || !Shown(object))
            continue;
        const QVariant text = object->property("text");
        if (text.userType() != QMetaType::QString)
            continue;
        const QString value = text.toString();
        const QString where = (object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                              : object->objectName());
        if (value.contains(QLatin1String("STR_")))
            faults << where + ": raw key: " + value;
        if (object->property("truncated").toBool())
            faults << where + ": cut: " + value;
    }
    return faults + cutButtonLabels();
}

QStringList GuiProgram::cutButtonLabels() const {
    QStringList faults;
    for (QObject* object : everything()) {
        auto* button = qobject_cast<QQuickItem*>(object);
        if (!button || !button->inherits("QQuickAbstractButton") || !Shown(button))
            continue;
        auto* label = button->property("contentItem").value<QQuickItem*>();
        const QVariant text = label ? label->property("text") : QVariant();
        if (!label || !label->isVisible() || text.userType() != QMetaType::QString || text.toString().isEmpty())
            continue;
        // The room the button gives its label, what it draws as the button (its size less the
        // insets around its background), and what the label needs: its whole width on one line,
        // or, for a label that wraps, its height at the width it has.
        const qreal roomWidth =
            button->width() - button->property("leftInset").toReal() - button->property("rightInset").toReal();
        const qreal roomHeight =
            button->height() - button->property("topInset").toReal() - button->property("bottomInset").toReal();
        const QVariant wrap = label->property("wrapMode");
        const bool wraps = wrap.isValid() && wrap.toInt() != 0;
        const bool fits =
            (wraps || label->implicitWidth() <= roomWidth + 0.5) && label->implicitHeight() <= roomHeight + 0.5;
        if (!fits) {
            const QString where = button->objectName().isEmpty()
                                      ? QString::fromLatin1(button->metaObject()->className())
                                      : button->objectName();
            faults << QStringLiteral("%1: label %2x%3 in %4x%5: %6")
                          .arg(where)
                          .arg(label->implicitWidth())
                          .arg(label->implicitHeight())
                          .arg(roomWidth)
                          .arg(roomHeight)
                          .arg(text.toString().simplified());
        }
    }
    return faults;
}

QString GuiProgram::screenshotPath(const QString& name) const {
    QDir().mkpath(QString::fromStdString(ScreenshotFolder()));
    return QString::fromStdString(ScreenshotFolder()) + "/" + m_caseName + "-" + m_language + "-" + name + ".png";
}

QString GuiProgram::screenshot(const QString& name) const {
    const QString path = screenshotPath(name);
    m_window->grabWindow().save(path);
    return path;
}

QString GuiProgram::screenshot(const QString& name, QWidget* other) const {
    const QString path = screenshotPath(name);
    other->grab().save(path);
    return path;
}

CurrentFolder::CurrentFolder(const QString& folder) : m_before(QDir::currentPath()) {
    if (!QDir::setCurrent(folder))
        ADD_FAILURE() << "cannot work in " << folder.toStdString();
}

CurrentFolder::~CurrentFolder() { QDir::setCurrent(m_before); }

int GuiTestMain(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FailureScreenshots);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndWatch);
    return RUN_ALL_TESTS();
}

namespace {

std::mutex s_qmlWarningsMutex;
QStringList* s_qmlWarnings = nullptr;
QtMessageHandler s_handlerBefore = nullptr;

void NoteQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    if (type != QtDebugMsg && type != QtInfoMsg && (file.startsWith("qrc:") || message.contains("qrc:/"))) {
        std::lock_guard<std::mutex> lock(s_qmlWarningsMutex);
        if (s_qmlWarnings)
            s_qmlWarnings->append(file.isEmpty() ? message
                                                 : file + ":" + QString::number(context.line) + ": " + message);
    }
    if (s_handlerBefore)
        s_handlerBefore(type, context, message);
}

}  // namespace

QmlWarnings::QmlWarnings() {
    {
        std::lock_guard<std::mutex> lock(s_qmlWarningsMutex);
        s_qmlWarnings = new QStringList;
    }
    s_handlerBefore = qInstallMessageHandler(&NoteQmlWarning);
}

QmlWarnings::~QmlWarnings() {
    qInstallMessageHandler(s_handlerBefore);
    std::lock_guard<std::mutex> lock(s_qmlWarningsMutex);
    delete s_qmlWarnings;
    s_qmlWarnings = nullptr;
}

QStringList QmlWarnings::lines() const {
    std::lock_guard<std::mutex> lock(s_qmlWarningsMutex);
    return s_qmlWarnings ? *s_qmlWarnings : QStringList();
}

}  // namespace guitest
