#pragma once
// A choice shown in a combo box. A value the list has no entry for (a file may hold one past the
// list's end) leaves the box blank, and a blank box reads back the value it was given: a value
// the user did not change goes back as it was read.

#include <QComboBox>
#include <QSignalBlocker>

inline void ShowChoice(QComboBox& combo, int value)
{
    const int index = value >= 0 && value < combo.count() ? value : -1;
    if (combo.currentIndex() != index) {
        const QSignalBlocker block(&combo);
        combo.setCurrentIndex(index);
    }
}

inline int ChoiceOf(const QComboBox& combo, int shown)
{
    return combo.currentIndex() < 0 ? shown : combo.currentIndex();
}
