#pragma once
// A label that acts as a link (Enter or a click follows it) is a link to a screen reader too.
class QLabel;

namespace qv {

// Makes the label a link for the accessibility interface: its role is Link and its one action,
// Press, does what Enter on it does (the label's window follows the link on that key).
void make_accessible_link(QLabel* label);

}  // namespace qv
