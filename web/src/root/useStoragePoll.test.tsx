import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../bridge/fakeBridge';
import '../i18n';
import type { HoldCause } from '../bridge/records';
import { ContentNotices } from '../shell/ContentNotices';
import { useLostAtQuit } from './useLostAtQuit';
import { STORAGE_POLL_MS, type StorageProblem, useStoragePoll } from './useStoragePoll';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let shown: StorageProblem | null | undefined;
function Probe() {
  shown = useStoragePoll(true, 'u', 'b');
  return null;
}

function setVisibility(state: 'hidden' | 'visible') {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

afterEach(() => {
  vi.useRealTimers();
  setVisibility('visible');
});

it('polls every 5 s with one call at a time, and not while the page is hidden', async () => {
  vi.useFakeTimers();
  let answer: (value: boolean) => void = () => undefined;
  const fake = installFakeBridge({
    capture_storage_unavailable: () => new Promise<boolean>((resolve) => (answer = resolve)),
  });
  const root = createRoot(document.createElement('div'));
  await act(async () => root.render(<Probe />));
  expect(fake.count('capture_storage_unavailable')).toBe(1);
  await act(async () => vi.advanceTimersByTime(3 * STORAGE_POLL_MS));
  expect(fake.count('capture_storage_unavailable')).toBe(1);
  await act(async () => answer(true));
  expect(shown).toEqual({ cause: null, roomNeeded: null });
  await act(async () => vi.advanceTimersByTime(STORAGE_POLL_MS));
  expect(fake.count('capture_storage_unavailable')).toBe(2);
  await act(async () => answer(false));

  await act(async () => setVisibility('hidden'));
  await act(async () => vi.advanceTimersByTime(10 * STORAGE_POLL_MS));
  expect(fake.count('capture_storage_unavailable')).toBe(2);
  await act(async () => setVisibility('visible'));
  expect(fake.count('capture_storage_unavailable')).toBe(3);
  act(() => root.unmount());
});

function Notices() {
  const problem = useStoragePoll(true, 'u', 'b');
  const lost = useLostAtQuit(true);
  return (
    <ContentNotices
      signOutFailed={false}
      storageUnavailable={problem}
      lostAtQuit={lost.lost}
      onDismissLost={lost.dismiss}
      consentNotice={null}
      consentReviewFailed={false}
      onReviewConsent={() => undefined}
      permissionNotice={null}
      onPermissions={false}
      onOpenPermissions={() => undefined}
      onDismissPermissions={() => undefined}
    />
  );
}

async function mountNotices() {
  const host = document.createElement('div');
  const root = createRoot(host);
  await act(async () => root.render(<Notices />));
  return { host, unmount: () => act(() => root.unmount()) };
}

it('the notice says why recording is held, with the room to free only where it is known', async () => {
  type Answer = boolean | { cause: HoldCause; room_needed?: number };
  const cases: { answer: Answer; text: string | null }[] = [
    { answer: false, text: null },
    { answer: true, text: 'Local activity storage is unavailable.' },
    {
      answer: { cause: 'no_room', room_needed: 5 * 1073741824 },
      text: 'what you record now is held in memory, not yet saved. Free up at least 5 GB;',
    },
    { answer: { cause: 'no_room', room_needed: 3 * 1048576 }, text: 'Free up at least 3 MB;' },
    { answer: { cause: 'no_room' }, text: 'is full: what you record now is held in memory, not yet saved. Free up some space;' },
    { answer: { cause: 'quota' }, text: 'Your disk quota is reached: what you record now is held in memory' },
    { answer: { cause: 'disk_error' }, text: 'The disk that holds your activity reports errors: what you record now' },
    { answer: { cause: 'unavailable' }, text: 'Local activity storage cannot be opened: what you record now is held' },
  ];
  for (const c of cases) {
    installFakeBridge({ capture_storage_unavailable: () => Promise.resolve(c.answer) });
    const { host, unmount } = await mountNotices();
    const alert = host.querySelector('[role="alert"]');
    if (c.text === null) expect(alert).toBeNull();
    else expect(alert?.textContent).toContain(c.text);
    unmount();
  }
});

it('what the last quit could not keep is said with its span until closed, also in a page built again', async () => {
  const from = new Date(2024, 2, 4, 9, 5).getTime() / 1000;
  const fake = installFakeBridge({
    capture_storage_unavailable: () => Promise.resolve(false),
    recording_lost_at_quit: () => Promise.resolve({ rows: 12, from, to: from + 45 * 60 }),
  });
  const first = await mountNotices();
  const alert = first.host.querySelector('[role="alert"]');
  expect(alert?.textContent).toMatch(/^Activity recorded from .+ 09:05 to 09:50 was lost: the disk did not take it/);
  const close = first.host.querySelector<HTMLButtonElement>('button[aria-label="Dismiss the notice of lost activity"]');
  await act(async () => close?.click());
  expect(first.host.querySelector('[role="alert"]')).toBeNull();
  first.unmount();

  const again = await mountNotices();
  expect(again.host.querySelector('[role="alert"]')).toBeNull();
  expect(fake.count('recording_lost_at_quit')).toBe(1);
  again.unmount();
});
