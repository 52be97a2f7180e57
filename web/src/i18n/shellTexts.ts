// The settings rows that name the desktop's shell. This desktop has a taskbar and a system tray
// (no Dock, no menu bar), so hiding and starting minimised take those texts, while the button of
// the permissions row keeps "Permissions": there is a permissions screen here.
// i18n-keys: settings
export const SHELL_TEXT_KEYS = {
  hideDock: 'hideDockWindows',
  hideDockDesc: 'hideDockDescWindows',
  launchMinimizedDesc: 'launchMinimizedDescWindows',
  permissionsButton: 'permissions',
} as const;
