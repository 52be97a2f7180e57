import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../bridge/fakeBridge';
import '../i18n';
import { ContentNotices } from '../shell/ContentNotices';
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
  expect(shown).toEqual({ roomNeeded: null, held: false });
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
  return (
    <ContentNotices
      signOutFailed={false}
      storageUnavailable={problem}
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

it('the notice says a full disk with the room to free, and any other failure in general words', async () => {
  const cases: { answer: boolean | { room_needed: number; held?: boolean }; text: string | null }[] = [
    { answer: false, text: null },
    { answer: true, text: 'Local activity storage is unavailable.' },
    { answer: { room_needed: 3 * 1048576 }, text: 'the disk that holds your activity is full. Free up at least 3 MB;' },
    {
      answer: { room_needed: 5 * 1073741824, held: true },
      text: 'what you record now is held in memory, not yet saved. Free up at least 5 GB;',
    },
  ];
  for (const c of cases) {
    installFakeBridge({ capture_storage_unavailable: () => Promise.resolve(c.answer) });
    const host = document.createElement('div');
    const root = createRoot(host);
    await act(async () => root.render(<Notices />));
    const alert = host.querySelector('[role="alert"]');
    if (c.text === null) expect(alert).toBeNull();
    else expect(alert?.textContent).toContain(c.text);
    act(() => root.unmount());
  }
});
