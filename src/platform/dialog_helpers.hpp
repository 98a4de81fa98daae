#pragma once
// The programs a native file dialog runs beside us. On Linux SDL shows its dialogs through zenity, a child process
// that may ignore a polite end and outlive the window; on Windows the dialogs live inside our process.

// Ends, at once and for good, every dialog helper that is a child of this process. Never waits on one.
void end_dialog_helpers();
