// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/firstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int latestMs = 500;

// Waits for the window's first paint, then for the frame it draws to go out:
// a paint and the flush of its frame are one step of the event loop, so work
// posted from the paint runs after it.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::function<void()> work)
        : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
        QTimer::singleShot(latestMs, this, [this] { run(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run() {
        if (work_) {
            const std::function<void()> work = std::move(work_);
            work_ = nullptr;
            deleteLater();
            work();
        }
    }

    std::function<void()> work_;
};

} // namespace

void afterFirstFrame(QWidget& window, std::function<void()> work) {
    new FirstFrameWatch(window, std::move(work));
}
