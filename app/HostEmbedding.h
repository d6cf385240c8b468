#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWindow>

class QWidget;

namespace tto::app {

// Where in the host's X window the main window goes.
struct HostPlacement {
  // Stand-alone hosts: the position inside the host window. Wine hosts seen through the
  // bridge: the position inside the frame of the host's Windows window (see frame).
  QPoint offset;
  // The size of the Windows frame, for a Wine host. Wine's X window covers the whole frame
  // when Wine draws the decorations, and only what lies inside them when a window manager
  // draws them; the X window's own size tells which.
  std::optional<QSize> frame;
};

// The position inside an X window of xWindowSize that a Wine host's frame offset stands
// for. Decorations drawn by a window manager take the same width left, right and below,
// and the rest above (caption); a menu bar stays inside the X window.
QPoint OffsetInsideXWindow(QPoint offsetInFrame, QSize frame, QSize xWindowSize);

// Hosted mode on X11: the main window lives inside a window of another program (Velmora),
// named by its X window id. The main window becomes a child of that window at the
// placement's position and keeps its own size. While embedded:
// - X destroys our window together with the host's, and then nothing would ever end the
//   program, so the host is watched and hostGone called once when it (or our window
//   inside it) is destroyed;
// - the keyboard is ours when the window first shows and whenever it is clicked: a
//   foreign child window never gets the focus from the window manager;
// - when the host is uncovered it repaints itself, Wine's windows over their X children
//   too, so ours repaints after it;
// - screen readers find the window below the host's window in our application's tree.
class HostEmbedding : public QAbstractNativeEventFilter {
 public:
  // Whether the id names an existing window on our display. Only the X11 platform can
  // tell; elsewhere (offscreen, Wayland) the answer is false.
  static bool WindowExists(std::uint32_t windowId);

  // Makes the top-level widget (not yet shown) a child of the window hostId. Answers
  // null, changing nothing, when that is no window on our display.
  static std::unique_ptr<HostEmbedding> Embed(QWidget& window, std::uint32_t hostId,
                                              const HostPlacement& placement,
                                              std::function<void()> hostGone);

  ~HostEmbedding() override;
  HostEmbedding(const HostEmbedding&) = delete;
  HostEmbedding& operator=(const HostEmbedding&) = delete;

  // The host as a Qt window, for the dialogs' transient parent.
  QWindow* Host() const { return host_.get(); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  HostEmbedding(std::unique_ptr<QWindow> host, QWidget& window, std::uint32_t hostId,
                std::function<void()> hostGone);

  // Sees the clicks on the main window, which take the keyboard.
  class ClickWatcher : public QObject {
   public:
    explicit ClickWatcher(HostEmbedding& owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    HostEmbedding& owner_;
  };

  bool IsOurs(std::uint32_t windowId) const;
  std::uint32_t FocusedWindow() const;
  void TakeKeyboard();
  void RepaintAfterHost();

  std::unique_ptr<QWindow> host_;
  QPointer<QWidget> window_;
  std::uint32_t hostId_;
  std::uint32_t ownId_;
  std::function<void()> hostGone_;
  bool reported_ = false;
  bool shown_ = false;
  QElapsedTimer shownAt_;
  ClickWatcher clicks_{*this};
};

}  // namespace tto::app
