import { useEffect, useRef } from 'react';

const two = (n: number) => String(n).padStart(2, '0');

// hh:mm:ss of a span in ms; hours do not wrap, a negative span reads as zero.
export function elapsedText(elapsedMs: number): string {
  const s = Math.floor(Math.max(0, elapsedMs) / 1000);
  return `${two(Math.floor(s / 3600))}:${two(Math.floor(s / 60) % 60)}:${two(s % 60)}`;
}

// The running clock of a timer. On the whole seconds of the run each tick writes the new text
// straight into its own text node: no component renders and nothing else is touched per second.
export function ElapsedClock({ startedAt, id, className }: { startedAt: number; id?: string; className?: string }) {
  const clock = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    let handle: ReturnType<typeof setTimeout>;
    const tick = () => {
      const elapsed = Math.max(0, Date.now() - startedAt);
      const text = clock.current?.firstChild;
      if (text) text.nodeValue = elapsedText(elapsed);
      handle = setTimeout(tick, 1000 - (elapsed % 1000));
    };
    tick();
    return () => clearTimeout(handle);
  }, [startedAt]);
  return (
    <span ref={clock} role="timer" id={id} className={className}>
      {elapsedText(Date.now() - startedAt)}
    </span>
  );
}
