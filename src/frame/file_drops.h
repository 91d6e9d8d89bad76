#pragma once
// Files dragged from a file manager onto the frame or onto a mail window open as Open opens
// them, one after another; nothing of the drag goes into the mail under it. A drag that names
// no file of this machine (text from another program) goes on to the mail as before.
class QMimeData;
class QString;
template <typename T> class QList;

namespace qv {

class MDImain;

// Once per frame, as it is made.
void open_dropped_files(MDImain& frame);

// The files of this machine that the drag names (its text/uri-list), in its order.
QList<QString> dropped_files(const QMimeData& data);

}  // namespace qv
