import { useCallback, useEffect, useRef } from 'react';
import { useNewestAnswer } from '../../bridge/useNewestAnswer';

type Options<T> = {
  read: () => Promise<T>;
  onAnswer: (value: T) => void;
  onError?: (err: unknown) => void;
  intervalMs: number;
};

// Reads on mount and then every `intervalMs` while mounted and shown: while the window is hidden
// no timer runs, and it reads at once when it shows again. A tick is skipped while an earlier
// read is still out, so a slow store never piles up calls; an answer (or failure) older than the
// last one applied is dropped, and nothing is applied after unmount. `reload` reads at once,
// whatever is out, and resolves when its answer has been applied or dropped.
export function useLatestPoll<T>({ read, onAnswer, onError, intervalMs }: Options<T>): () => Promise<void> {
  const latest = useRef({ read, onAnswer, onError });
  latest.current = { read, onAnswer, onError };
  const newest = useNewestAnswer();
  const outstanding = useRef(0);

  const run = useCallback(async () => {
    const ticket = newest.next();
    outstanding.current += 1;
    try {
      const value = await latest.current.read();
      if (ticket.take()) latest.current.onAnswer(value);
    } catch (err) {
      if (ticket.take()) latest.current.onError?.(err);
    } finally {
      outstanding.current -= 1;
    }
  }, [newest]);

  useEffect(() => {
    let timer: number | undefined;
    const tick = () => {
      if (outstanding.current === 0) void run();
    };
    // No timer at all while hidden: a hidden window should not wake the page.
    const follow = () => {
      window.clearInterval(timer);
      timer = undefined;
      if (document.visibilityState === 'hidden') return;
      tick();
      timer = window.setInterval(tick, intervalMs);
    };
    void run();
    if (document.visibilityState !== 'hidden') timer = window.setInterval(tick, intervalMs);
    document.addEventListener('visibilitychange', follow);
    return () => {
      window.clearInterval(timer);
      document.removeEventListener('visibilitychange', follow);
    };
  }, [run, intervalMs]);

  return run;
}
