// Read once at load: a few texts speak of the taskbar and system tray on Windows.
export const isWindowsUserAgent: boolean =
  typeof navigator !== 'undefined' && navigator.userAgent.includes('Windows');

// The `platform` value sent with feedback and in-app message calls.
export const platformName: 'windows' | 'macos' = isWindowsUserAgent ? 'windows' : 'macos';
