import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useLatestPoll } from './useLatestPoll';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLElement;
let root: Root;
const pending: ((v: string) => void)[] = [];
const applied: string[] = [];
let reload: () => Promise<void>;

function Probe() {
  reload = useLatestPoll({
    read: () => new Promise<string>((resolve) => pending.push(resolve)),
    onAnswer: (v) => applied.push(v),
    intervalMs: 1000,
  });
  return null;
}

beforeEach(async () => {
  vi.useFakeTimers();
  pending.length = applied.length = 0;
  host = document.body.appendChild(document.createElement('div'));
  root = createRoot(host);
  await act(async () => root.render(<Probe />));
});

afterEach(() => {
  vi.useRealTimers();
  host.remove();
});

describe('useLatestPoll', () => {
  it('skips ticks while a read is out and then polls again', async () => {
    expect(pending.length).toBe(1);
    await act(async () => vi.advanceTimersByTime(3000));
    expect(pending.length).toBe(1);
    await act(async () => pending[0]('a'));
    await act(async () => vi.advanceTimersByTime(1000));
    expect(pending.length).toBe(2);
    expect(applied).toEqual(['a']);
  });

  it('drops an answer older than the last one applied, and everything after unmount', async () => {
    let done!: Promise<void>;
    act(() => void (done = reload()));
    await act(async () => pending[1]('new'));
    await act(async () => done);
    await act(async () => pending[0]('old'));
    expect(applied).toEqual(['new']);

    act(() => root.unmount());
    await act(async () => vi.advanceTimersByTime(5000));
    expect(pending.length).toBe(2);
  });

  it('keeps no timer while the window is hidden and reads at once when it shows again', async () => {
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    try {
      act(() => void document.dispatchEvent(new Event('visibilitychange')));
      expect(vi.getTimerCount()).toBe(0);
      await act(async () => pending[0]('a'));
      await act(async () => vi.advanceTimersByTime(10_000));
      expect(pending.length).toBe(1);
      visibility.mockReturnValue('visible');
      act(() => void document.dispatchEvent(new Event('visibilitychange')));
      expect(pending.length).toBe(2);
    } finally {
      visibility.mockRestore();
    }
  });

  it('starts no timer when it loads while the window is hidden, and polls once it shows', async () => {
    act(() => root.unmount());
    pending.length = 0;
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    try {
      root = createRoot(host);
      await act(async () => root.render(<Probe />));
      expect(vi.getTimerCount()).toBe(0);
      await act(async () => pending[0]('a'));
      await act(async () => vi.advanceTimersByTime(10_000));
      expect(pending.length).toBe(1);
      visibility.mockReturnValue('visible');
      act(() => void document.dispatchEvent(new Event('visibilitychange')));
      expect(pending.length).toBe(2);
      await act(async () => pending[1]('b'));
      await act(async () => vi.advanceTimersByTime(1000));
      expect(pending.length).toBe(3);
    } finally {
      visibility.mockRestore();
    }
  });
});
