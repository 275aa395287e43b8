// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace belbin {

// What a topic page shows. Rows are numbered 1..8. The view only displays: every decision is the page's.
// Showing an entry's text must not report it back as a change typed by the subject.
class PageView {
public:
    virtual ~PageView() = default;
    virtual void showEntryText(int row, const std::string& text) = 0;
    virtual void showTotal(int total) = 0;
    virtual void showBalance(int balance) = 0;
    virtual void setContinueEnabled(bool enabled) = 0;
    // The statement box and the entry of a row; a struck row keeps only its check image.
    virtual void setRowShown(int row, bool shown) = 0;
    // The tick (CHECKBOX) for a row in play, the empty box (UNCHECKBOX) for a struck one.
    virtual void showCheckMark(int row, bool ticked) = 0;
    virtual void focusEntry(int row) = 0;
    virtual void selectEntryText(int row) = 0;
    virtual void setStatus(std::string_view text) = 0;
};

} // namespace belbin
