// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/maskedText.h"

namespace {

bool isDecimalDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

MaskedText::MaskedText(Kind kind)
    : kind_(kind), cells_(kind == Kind::Name ? nameWidth : frequencyWidth, blank) {
    if (kind_ == Kind::Frequency) {
        cells_[0] = fixedTwo;
    }
}

bool MaskedText::editable(int position) const {
    if (position < 0 || position >= width()) {
        return false;
    }
    return kind_ == Kind::Name || position > 0;
}

bool MaskedText::accepts(int position, QChar c) const {
    if (!editable(position)) {
        return false;
    }
    if (kind_ == Kind::Frequency) {
        return isDecimalDigit(c);
    }
    return c.isLetter() || c.isDigit();
}

QString MaskedText::text() const {
    return cells_;
}

QString MaskedText::displayText() const {
    QString shown = cells_;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == blank && editable(i)) {
            shown[i] = shownBlank;
        }
    }
    return shown;
}

void MaskedText::setText(QStringView value) {
    int first = 0;
    if (kind_ == Kind::Frequency) {
        const qsizetype two = value.indexOf(fixedTwo);
        value = two < 0 ? QStringView() : value.mid(two + 1);
        first = 1;
    }
    for (int i = first; i < width(); ++i) {
        const qsizetype from = i - first;
        QChar c = from < value.size() ? value[from] : blank;
        if (c == shownBlank) {
            c = blank;
        }
        cells_[i] = c;
    }
}

int MaskedText::firstMissing() const {
    if (kind_ == Kind::Name) {
        return -1;
    }
    for (int i = 1; i < width(); ++i) {
        if (cells_[i] == blank) {
            return i;
        }
    }
    return -1;
}

int MaskedText::nextEditable(int from) const {
    for (int i = qMax(from, 0); i < width(); ++i) {
        if (editable(i)) {
            return i;
        }
    }
    return -1;
}

std::optional<int> MaskedText::type(int caret, QChar c) {
    if (caret >= 0 && caret < width() && !editable(caret) && cells_[caret] == c) {
        // Typing the fixed "2" on itself steps over it.
        const int after = nextEditable(caret + 1);
        return after < 0 ? width() : after;
    }
    const int position = nextEditable(caret);
    if (position < 0 || !accepts(position, c)) {
        return std::nullopt;
    }
    cells_[position] = c;
    const int after = nextEditable(position + 1);
    return after < 0 ? width() : after;
}

void MaskedText::erase(int from, int to) {
    for (int i = qMax(from, 0); i < qMin(to, width()); ++i) {
        if (editable(i)) {
            cells_[i] = blank;
        }
    }
}

std::optional<int> MaskedText::backspace(int caret) {
    for (int i = qMin(caret, width()) - 1; i >= 0; --i) {
        if (editable(i)) {
            cells_[i] = blank;
            return i;
        }
    }
    return std::nullopt;
}

std::optional<int> MaskedText::deleteAt(int caret) {
    const int position = nextEditable(caret);
    if (position < 0) {
        return std::nullopt;
    }
    cells_[position] = blank;
    const int after = nextEditable(position + 1);
    return after < 0 ? width() : after;
}
