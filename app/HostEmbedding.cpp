#include "app/HostEmbedding.h"

#include <algorithm>
#include <cstdlib>

#include <xcb/xcb.h>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include "app/HostAccessible.h"

namespace tto::app {

namespace {

xcb_connection_t* X11Connection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

std::optional<QSize> WindowSize(xcb_connection_t* connection, std::uint32_t windowId) {
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, windowId), &error);
  std::free(error);
  if (reply == nullptr) return std::nullopt;
  const QSize size(reply->width, reply->height);
  std::free(reply);
  return size;
}

// Wine paints the host after its X window is uncovered, not before: a second repaint a
// moment later puts ours back on top of what it drew.
constexpr int kAfterHostPaintMs = 150;
// How long after the first show the keyboard is taken back from the host, and how long
// after losing it (Wine's activation of the host comes in several steps).
constexpr int kFirstShowMs = 2000;
constexpr int kRetakeDelayMs = 50;

}  // namespace

QPoint OffsetInsideXWindow(QPoint offsetInFrame, QSize frame, QSize xWindowSize) {
  if (xWindowSize.width() >= frame.width() && xWindowSize.height() >= frame.height()) {
    return offsetInFrame;
  }
  const int side = std::max(0, (frame.width() - xWindowSize.width()) / 2);
  const int top = std::max(0, frame.height() - xWindowSize.height() - side);
  return offsetInFrame - QPoint(side, top);
}

bool HostEmbedding::WindowExists(std::uint32_t windowId) {
  xcb_connection_t* connection = X11Connection();
  // Id 0 is no window; asking Qt to wrap it would create a new, invisible one.
  if (connection == nullptr || windowId == 0) return false;
  return WindowSize(connection, windowId).has_value();
}

std::unique_ptr<HostEmbedding> HostEmbedding::Embed(QWidget& window, std::uint32_t hostId,
                                                    const HostPlacement& placement,
                                                    std::function<void()> hostGone) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr || hostId == 0) return nullptr;
  const std::optional<QSize> hostSize = WindowSize(connection, hostId);
  if (!hostSize) return nullptr;
  std::unique_ptr<QWindow> host(QWindow::fromWinId(static_cast<WId>(hostId)));
  if (!host) return nullptr;

  window.winId();
  QWindow* own = window.windowHandle();
  if (own == nullptr) return nullptr;
  own->setParent(host.get());
  window.move(placement.frame ? OffsetInsideXWindow(placement.offset, *placement.frame, *hostSize)
                              : placement.offset);

  // Our own selection of events on the host; other clients keep theirs.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  xcb_change_window_attributes(connection, hostId, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

  return std::unique_ptr<HostEmbedding>(
      new HostEmbedding(std::move(host), window, hostId, std::move(hostGone)));
}

HostEmbedding::HostEmbedding(std::unique_ptr<QWindow> host, QWidget& window, std::uint32_t hostId,
                             std::function<void()> hostGone)
    : host_(std::move(host)),
      window_(&window),
      hostId_(hostId),
      ownId_(static_cast<std::uint32_t>(window.winId())),
      hostGone_(std::move(hostGone)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
  QCoreApplication::instance()->installEventFilter(&clicks_);
  ShowEmbeddedToScreenReaders(&window);
}

HostEmbedding::~HostEmbedding() {
  ShowEmbeddedToScreenReaders(nullptr);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    app->removeNativeEventFilter(this);
    app->removeEventFilter(&clicks_);
  }
}

bool HostEmbedding::ClickWatcher::eventFilter(QObject* watched, QEvent* event) {
  // Qt reads the mouse through the X input extension, so clicks are seen as Qt's events.
  if (event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && owner_.window_ != nullptr && widget->window() == owner_.window_) {
      owner_.TakeKeyboard();
    }
  }
  return false;
}

std::uint32_t HostEmbedding::FocusedWindow() const {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return 0;
  xcb_get_input_focus_reply_t* reply =
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  if (reply == nullptr) return 0;
  const std::uint32_t focus = reply->focus;
  std::free(reply);
  return focus;
}

bool HostEmbedding::IsOurs(std::uint32_t windowId) const {
  if (windowId == ownId_) return true;
  const QWidget* widget = QWidget::find(static_cast<WId>(windowId));
  return widget != nullptr && window_ != nullptr && widget->window() == window_;
}

void HostEmbedding::TakeKeyboard() {
  // A modal dialog keeps the keyboard; clicks on the window behind it do not take it.
  if (QApplication::activeModalWidget() != nullptr) return;
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, ownId_, XCB_CURRENT_TIME);
  xcb_flush(connection);
}

void HostEmbedding::RepaintAfterHost() {
  auto repaint = [window = window_] {
    if (window == nullptr) return;
    window->update();
    for (QWidget* child : window->findChildren<QWidget*>()) child->update();
  };
  QTimer::singleShot(0, window_, repaint);
  QTimer::singleShot(kAfterHostPaintMs, window_, repaint);
}

bool HostEmbedding::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (reported_ || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7F) {
    case XCB_DESTROY_NOTIFY: {
      const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
      if (destroyed->window == hostId_ || destroyed->window == ownId_) {
        reported_ = true;
        // Called after this event has been handled, so the callback may end the program.
        QMetaObject::invokeMethod(QCoreApplication::instance(), hostGone_, Qt::QueuedConnection);
      }
      break;
    }
    case XCB_EXPOSE: {
      const auto* exposed = static_cast<const xcb_expose_event_t*>(message);
      if (!shown_ && IsOurs(exposed->window)) {
        // The first expose of our window or of a panel in it (the panels may cover it
        // whole): it is viewable, and may take the keyboard.
        shown_ = true;
        shownAt_.start();
        TakeKeyboard();
      } else if (exposed->window == hostId_ && exposed->count == 0) {
        RepaintAfterHost();
      }
      break;
    }
    case XCB_FOCUS_OUT: {
      // Wine without a window manager activates the host again right after our window
      // shows, and gives the host's X window the keyboard: in that first moment, ours
      // takes it back.
      const auto* lost = static_cast<const xcb_focus_out_event_t*>(message);
      if (IsOurs(lost->event) && shownAt_.isValid() && shownAt_.elapsed() < kFirstShowMs) {
        QTimer::singleShot(kRetakeDelayMs, window_, [this] {
          if (FocusedWindow() == hostId_) TakeKeyboard();
        });
      }
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace tto::app
