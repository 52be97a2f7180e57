import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { mountRoot, unmountRoot } from '../../testing/mount';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import type { CapabilityRow } from '../../bridge/records';
import PermissionsScreen from './PermissionsScreen';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;

const row = (patch: Partial<CapabilityRow> = {}): CapabilityRow => ({
  key: 'screen_recording',
  label: 'Screen Recording (process)',
  description: 'process text',
  state: 'denied',
  required: true,
  can_request: true,
  can_open_settings: true,
  ...patch,
});

beforeEach(async () => {
  window.localStorage.clear();
  fake = installFakeBridge();
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
});

const render = (node: React.ReactNode) => act(async () => root.render(node));
const buttonText = () => host.querySelector('button:not(.vemto-btn--ghost)')?.textContent;

describe('PermissionsScreen', () => {
  it.each([
    [{}, 'Your current capture settings are ready to use.'],
    [{ workspaceTracking: true }, 'Vemto asks for any missing permissions before you start a task timer.'],
    [{ compact: true, workspaceTracking: true }, 'Your current capture settings are ready to use.'],
  ])('with no rows (%o) says %s', async (props, expected) => {
    let answer!: (rows: CapabilityRow[]) => void;
    fake.handlers.permissions_status = () => new Promise((resolve) => (answer = resolve));
    await render(<PermissionsScreen {...props} />);
    expect(host.querySelector('[role="status"]')).toBeNull();
    await act(async () => answer([]));
    expect(host.querySelector('[role="status"]')!.textContent).toBe(expected);
  });

  it('requests once, remembers it across mounts, and then opens the settings', async () => {
    let state = 'denied';
    fake.handlers.permissions_status = () => [row({ state })];
    fake.handlers.request_screen_recording = () => {
      state = 'granted';
      return true;
    };
    await render(<PermissionsScreen />);
    expect(buttonText()).toBe('Request');
    expect(host.querySelector('.vm-perm__status')!.className).toBe('vm-perm__status no');
    await act(async () => host.querySelector<HTMLButtonElement>('.vemto-btn--secondary')!.click());
    expect(fake.count('request_screen_recording')).toBe(1);
    expect(JSON.parse(window.localStorage.getItem('permPromptAsked')!)).toEqual({ screen_recording: true });
    expect(host.querySelector('.vemto-badge--positive')!.textContent).toContain('Granted');

    state = 'denied';
    await render(<></>);
    await render(<PermissionsScreen compact />);
    expect(buttonText()).toBe('Open Settings →');
    await act(async () => host.querySelector<HTMLButtonElement>('.perm-request')!.click());
    expect(fake.calls.filter((c) => c.cmd === 'open_permission_settings').map((c) => c.args)).toEqual([
      { which: 'screen_recording' },
    ]);
    expect(fake.count('request_screen_recording')).toBe(1);
  });

  it('asks again where the desktop has no settings page for screen recording', async () => {
    window.localStorage.setItem('permPromptAsked', JSON.stringify({ screen_recording: true }));
    fake.handlers.permissions_status = () => [row({ can_open_settings: false, reason: 'ask_once' })];
    fake.handlers.request_screen_recording = () => false;
    await render(<PermissionsScreen />);
    expect(host.querySelector('.vm-perm')!.textContent).toContain('GNOME asks once, when you press Request');
    expect(buttonText()).toBe('Request');
    await act(async () => host.querySelector<HTMLButtonElement>('.vemto-btn--secondary')!.click());
    expect(fake.count('request_screen_recording')).toBe(1);
    expect(fake.count('open_permission_settings')).toBe(0);
  });

  it('treats a stored flag that is not JSON as never asked', async () => {
    window.localStorage.setItem('permPromptAsked', '{screen_recording: true');
    fake.handlers.permissions_status = () => [row()];
    await render(<PermissionsScreen compact />);
    expect(buttonText()).toBe('Request');
  });

  it('shows the process texts of an unknown row, whose request does nothing', async () => {
    fake.handlers.permissions_status = () => [
      row({ key: 'camera', label: 'Camera access', description: 'Sees you', can_open_settings: false }),
      row({ key: 'mic', label: 'Mic', can_request: false, can_open_settings: false }),
    ];
    await render(<PermissionsScreen />);
    const titles = [...host.querySelectorAll('.vm-perm__title')].map((t) => t.textContent);
    expect(titles).toEqual(['Camera access', 'Mic']);
    expect(host.querySelector('.vm-perm__desc')!.textContent).toBe('Sees you');
    expect(host.querySelector('.vemto-badge--negative')!.textContent).toBe('Off');
    await act(async () => host.querySelector<HTMLButtonElement>('.vemto-btn--secondary')!.click());
    expect(fake.count('request_screen_recording') + fake.count('open_permission_settings')).toBe(0);
  });

  it('keeps its rows when a reload fails and reloads on window focus', async () => {
    fake.handlers.permissions_status = () => [row({ state: 'granted' })];
    await render(<PermissionsScreen />);
    fake.handlers.permissions_status = () => Promise.reject('probe failed');
    const before = fake.count('permissions_status');
    await act(async () => window.dispatchEvent(new Event('focus')));
    expect(fake.count('permissions_status')).toBe(before + 1);
    expect(host.querySelector('.vemto-badge--positive')).not.toBeNull();
  });

  it('turns our shell extension on at the click and shows what the session still needs', async () => {
    let reason = 'disabled';
    fake.handlers.permissions_status = () => [
      row({
        key: 'gnome_extension',
        label: 'x',
        description: 'x',
        can_request: reason === 'disabled',
        can_open_settings: false,
        reason,
      }),
      row({ key: 'keystrokes', state: 'unavailable', can_request: false, can_open_settings: false, reason: 'wayland' }),
    ];
    fake.handlers.request_permission = () => {
      reason = 'needs_login';
      return null;
    };
    await render(<PermissionsScreen />);
    const texts = () => [...host.querySelectorAll('.vm-perm')].map((block) => block.textContent);
    expect(texts()[0]).toContain('GNOME Shell extension');
    expect(texts()[0]).toContain('Installed but turned off.');
    expect(texts()[1]).toContain('Key counts are unavailable on this Wayland desktop');
    const keysBadge = host.querySelectorAll('.vm-perm')[1].querySelector('.vemto-badge--negative');
    expect(keysBadge!.textContent).toBe('Not available');
    expect(buttonText()).toBe('Turn on');
    await act(async () => host.querySelector<HTMLButtonElement>('.vemto-btn--secondary')!.click());
    expect(fake.calls.filter((c) => c.cmd === 'request_permission').map((c) => c.args)).toEqual([
      { which: 'gnome_extension' },
    ]);
    expect(fake.count('request_screen_recording')).toBe(0);
    expect(texts()[0]).toContain('GNOME starts it at your next login: log out and back in.');
    expect(host.querySelector('.vemto-btn--secondary')).toBeNull();
    // What happens next, and nothing that says otherwise: no red "Off" beside "Turned on".
    const badge = host.querySelectorAll('.vm-perm')[0].querySelector('.vemto-badge');
    expect(badge!.textContent).toBe('After next login');
    expect(badge!.classList.contains('vemto-badge--negative')).toBe(false);
  });

  // Privacy mode's window shots: granted or not, the row says how this desktop takes them.
  it.each([
    ['own_picture', 'granted', "This desktop gives the window's own picture", 'Granted'],
    ['checked_crop', 'granted', 'Taken only when no other window lies over the window in front', 'Granted'],
    // sway and Hyprland tell no program where their notifications, panels and menus are.
    ['crop_sees_windows_only', 'granted', 'notifications, panels and menus are: one shown over the window can be in the shot', 'Granted'],
    ['none', 'unavailable', 'no screenshots are taken in Privacy mode here', 'Not available'],
  ] as const)('says how window shots are taken here: %s', async (reason, state, sentence, badge) => {
    fake.handlers.permissions_status = () => [
      row({ key: 'window_shots', state, required: false, can_request: false, can_open_settings: false, reason }),
    ];
    await render(<PermissionsScreen />);
    const text = host.querySelector('.vm-perm')!.textContent;
    expect(text).toContain('Window screenshots');
    expect(text).toContain(sentence);
    expect(text).not.toContain('never what lies over it');
    expect(host.querySelector('.vm-perm .vemto-badge')!.textContent).toContain(badge);
    expect(host.querySelector('.vm-perm button')).toBeNull();
  });

  it('shows a kept refusal with the command that undoes it, and no button', async () => {
    const command = "gdbus call --session … DeletePermission screenshot screenshot ''";
    fake.handlers.permissions_status = () => [
      row({ can_request: false, can_open_settings: false, reason: 'refused', command }),
    ];
    await render(<PermissionsScreen />);
    const text = host.querySelector('.vm-perm')!.textContent;
    expect(text).toContain("You answered Deny to GNOME's screenshot question");
    expect(host.querySelector('.vm-perm__cmd')!.textContent).toBe(command);
    expect(host.querySelector('.vemto-btn--secondary')).toBeNull();
    expect(host.querySelector('.vemto-badge--negative')!.textContent).toBe('Off');
  });
});
