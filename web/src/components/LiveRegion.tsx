import { useEffect, useState } from 'react';

// The page's one polite live region: state changes that move no focus (a timer running, a setting
// saved) are said through it. `announce` may be called from anywhere; the root renders the region.
const listeners = new Set<(text: string) => void>();

export function announce(text: string) {
  for (const listener of listeners) listener(text);
}

export function LiveRegion() {
  const [said, setSaid] = useState({ text: '', count: 0 });
  useEffect(() => {
    const hear = (text: string) => setSaid((was) => ({ text, count: was.count + 1 }));
    listeners.add(hear);
    return () => {
      listeners.delete(hear);
    };
  }, []);
  // A new node per announcement, so that the same words said twice are read twice.
  return (
    <div className="visually-hidden" role="status" aria-live="polite" data-live-region>
      {said.text ? <span key={said.count}>{said.text}</span> : null}
    </div>
  );
}
