import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '../../i18n';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import type { Screenshot } from '../../bridge/records';
import ScreenshotsScreen from './ScreenshotsScreen';
import { type ShotsContext, statusLine } from './statusLine';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const t = i18n.getFixedT('en', 'media');
const base: ShotsContext = { intervalSeconds: 300, workspaceTracking: false, denied: false };

describe('status line', () => {
  it.each([
    [{}, 'Captured automatically every 5 min.'],
    [{ intervalSeconds: 90 }, 'Captured automatically every 90 sec.'],
    [{ intervalSeconds: 0 }, 'Captured automatically every 0 min.'],
    [{ denied: true }, 'Allow Screen Recording to resume automatic screenshots.'],
    [{ workspaceTracking: true, intervalSeconds: null, denied: true }, 'Your workspace sets when screenshots are captured during a task timer.'],
    [{ workspaceTracking: true, workspaceScreenshotsEnabled: false }, 'Your workspace has turned off screenshots.'],
    [{ workspaceTracking: true, workspaceScreenshotsEnabled: true, denied: true }, 'Allow Screen Recording to resume automatic screenshots.'],
    [{ workspaceTracking: true, workspaceScreenshotsEnabled: true, intervalSeconds: 600 }, 'Workspace screenshots are captured every 10 min while your task timer runs.'],
  ])('%o', (patch, expected) => {
    expect(statusLine({ ...base, ...patch }, t)).toBe(expected);
  });
});

describe('ScreenshotsScreen', { timeout: 20_000 }, () => {
  let host: HTMLElement;
  let root: Root;
  let fake: FakeBridge;
  const shot = (ts: number, display_id: number | null = 0): Screenshot => ({
    ts,
    file_path: `/shots/${ts}.webp`,
    display_id,
    width: 320,
    height: 200,
  });

  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    fake = installFakeBridge({ permissions_status: () => [], local_screenshot_data: (a) => `data:image/webp;base64,${a.path}` });
    host = document.body.appendChild(document.createElement('div'));
    root = createRoot(host);
    await act(async () => i18n.changeLanguage('en'));
  });

  afterEach(() => {
    act(() => root.unmount());
    host.remove();
    vi.useRealTimers();
  });

  const render = () => act(async () => root.render(<ScreenshotsScreen intervalSeconds={300} onOpenPermissions={() => undefined} />));

  it('fetches each picture once while its tile stays, and keeps a tile whose file is gone', async () => {
    let list = [shot(1_765_800_000, null)];
    fake.handlers.screenshot_list = () => list;
    await render();
    list = [shot(1_765_800_300), ...list];
    fake.handlers.local_screenshot_data = (a) =>
      String(a.path).includes('300') ? Promise.reject('screenshot is outside the active capture workspace') : 'data:x';
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(fake.calls.filter((c) => c.cmd === 'local_screenshot_data').map((c) => c.args.path)).toEqual([
      '/shots/1765800000.webp',
      '/shots/1765800300.webp',
    ]);
    const tiles = host.querySelectorAll('.vm-shot');
    expect(tiles).toHaveLength(2);
    expect(tiles[0].querySelector('img')).toBeNull();
    expect(tiles[1].querySelector('img')!.getAttribute('src')).toBe('data:image/webp;base64,/shots/1765800000.webp');
    expect(tiles[1].getAttribute('title')).toMatch(/ · display \?$/);
  });

  it('shows a failing list with its text and keeps the text when the list loads again', async () => {
    let failing = true;
    fake.handlers.screenshot_list = () => (failing ? Promise.reject('no capture workspace is active') : [shot(1_765_800_000)]);
    await render();
    expect(host.textContent).toContain('no capture workspace is active');
    failing = false;
    await act(async () => vi.advanceTimersByTime(5000));
    expect(host.querySelectorAll('.vm-shot')).toHaveLength(1);
    expect(host.textContent).toContain('no capture workspace is active');
  });

  it('captures, reports the count, and shows a failure with its text', async () => {
    fake.handlers.screenshot_list = () => [];
    fake.handlers.capture_now = () => 2;
    await render();
    const button = () => host.querySelector('.vemto-btn--primary') as HTMLButtonElement;
    await act(async () => button().click());
    expect(host.textContent).toContain('Captured 2 displays.');
    expect(fake.count('screenshot_list')).toBe(2);
    fake.handlers.capture_now = () => 0;
    await act(async () => button().click());
    expect(host.textContent).toContain('Captured 0 — tracking may be paused, an app on the skip list may be in front, or no display was found.');
    fake.handlers.capture_now = () => Promise.reject('no displays');
    await act(async () => button().click());
    expect(host.textContent).toContain('Capture failed: no displays');
    expect(button().disabled).toBe(false);
  });
});
