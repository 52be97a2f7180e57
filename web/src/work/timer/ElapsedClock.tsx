import { useEffect, useState } from 'react';

const two = (n: number) => String(n).padStart(2, '0');

// hh:mm:ss of a span in ms; hours do not wrap, a negative span reads as zero.
export function elapsedText(elapsedMs: number): string {
  const s = Math.floor(Math.max(0, elapsedMs) / 1000);
  return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
}

// The running clock of a timer. It re-renders only itself, on the whole seconds of the run.
export function ElapsedClock({ startedAt, id, className }: { startedAt: number; id?: string; className?: string }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    let handle: ReturnType<typeof setTimeout>;
    const tick = () => {
      const current = Date.now();
      setNow(current);
      const elapsed = Math.max(0, current - startedAt);
      handle = setTimeout(tick, 1000 - (elapsed % 1000));
    };
    tick();
    return () => clearTimeout(handle);
  }, [startedAt]);
  return (
    <span role="timer" id={id} className={className}>
      {elapsedText(now - startedAt)}
    </span>
  );
}
