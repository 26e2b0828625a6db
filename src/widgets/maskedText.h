// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// The contents of one channel field, position by position.
//
// A name field has seven optional positions for a letter or a digit. A
// frequency field has a fixed leading "2" and four required digit positions.
// A position the operator has not filled is blank. Typing overwrites the
// position at the caret, deleting leaves it blank; a character that does not
// fit its position is refused.
class MaskedText {
public:
    enum class Kind { Name, Frequency };

    static constexpr int nameWidth = 7;
    static constexpr int frequencyWidth = 5;

    explicit MaskedText(Kind kind);

    Kind kind() const { return kind_; }
    int width() const { return static_cast<int>(cells_.size()); }
    // False only for the frequency's fixed "2".
    bool editable(int position) const;
    // Whether the operator may type c into the editable position.
    bool accepts(int position, QChar c) const;

    // The full width, every blank position as a space ("abc    ", "27200", "2720 ").
    QString text() const;
    // As the field shows it: blank positions as "_".
    QString displayText() const;

    // Fits a text from the station state: a name is cut to seven characters
    // and padded with blanks, an underscore or a space in it being a blank; a
    // frequency keeps what follows its first "2" (the fixed "2" stands in
    // when there is none), cut or padded to four positions.
    void setText(QStringView value);

    // The first required position still blank, or -1 when there is none
    // (always -1 for a name).
    int firstMissing() const;
    bool complete() const { return firstMissing() < 0; }

    // Typing c at the caret: it goes into the first editable position at or
    // after the caret; typed on the fixed "2", a "2" just steps over it.
    // Returns the caret after it, or nothing when refused (nothing changes
    // then).
    std::optional<int> type(int caret, QChar c);
    // Blanks the editable positions in [from, to).
    void erase(int from, int to);
    // Backspace: blanks the editable position before the caret; returns the
    // new caret, or nothing when there is no such position.
    std::optional<int> backspace(int caret);
    // Delete: blanks the first editable position at or after the caret;
    // returns the caret after it, or nothing when there is no such position.
    std::optional<int> deleteAt(int caret);

private:
    static constexpr QChar blank = u' ';
    static constexpr QChar shownBlank = u'_';
    static constexpr QChar fixedTwo = u'2';

    int nextEditable(int from) const;

    Kind kind_;
    QString cells_;
};
