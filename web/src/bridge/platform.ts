// Read once at load: a few texts speak of the taskbar and system tray on Windows.
export const isWindowsUserAgent: boolean =
  typeof navigator !== 'undefined' && navigator.userAgent.includes('Windows');

