// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "widgets/autoRepeatFilter.h"

#include <QObject>
#include <cstdint>
#include <set>

class QKeyEvent;

// Makes the shortcuts of some keys act once per press, however long the key
// is held. Qt runs a shortcut for every repeat of a held key, and for those
// repeats that it takes for new presses (the X server's release and press
// pairs it does not mark as repeats) even when the shortcut is told not to
// repeat. Watching the whole application, this lets a key's first press
// through and turns every further press into a plain key press, which no
// shortcut sees, until the key's real release (as AutoRepeatFilter tells
// it) or until the application loses the keyboard, after which the release
// goes to another program.
class OncePerPress : public QObject {
    Q_OBJECT
public:
    explicit OncePerPress(QObject* parent = nullptr);
    ~OncePerPress() override;

    // A key (Qt::Key_F1 ...), with whatever modifiers, whose shortcuts act
    // once per press.
    void addKey(int key) { keys_.insert(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False for a press of a key whose last press has not been let go.
    bool firstPress(const QKeyEvent& event);
    void released(const QKeyEvent& event);

    std::set<int> keys_;
    std::set<uint32_t> held_; // the native codes of the keys whose press acted
    AutoRepeatFilter autoRepeat_;
};
