#pragma once

#include <QtGlobal>

class QObject;
struct _XDisplay;

// Removal of _NET_WM_PING from X11 windows. A window that lists it must answer the window
// manager's pings; the launcher (while it blocks on a long step) and the game (while it
// loads) often cannot, and the desktop would then offer to kill them. Nothing happens on
// other windowing platforms.
namespace WmPing {

// The toolkit's own X11 connection, or null when the platform is not "xcb".
_XDisplay* qtDisplay();

// Takes the ping atom out of a window's WM_PROTOCOLS; true when the list changed.
bool stripPing(_XDisplay* display, unsigned long window, unsigned long pingAtom);

// Strips the ping from every top-level client window (_NET_CLIENT_LIST) whose _NET_WM_PID is
// the given process; returns how many windows changed. Windows that vanish meanwhile are skipped.
int stripProcessWindows(_XDisplay* display, qint64 processId);

// Whether a client window of that process is mapped and viewable.
bool hasProcessWindow(_XDisplay* display, qint64 processId);

// Polls every 100 ms, for about two minutes at most, until the game's windows have been
// stripped. The timer belongs to the owner (the launch controller) and ends with it.
void watchGameWindows(QObject* owner, qint64 processId);

}  // namespace WmPing
