import { useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { ConsentNotice, Settings } from '../bridge/records';

// The consent notices as the process's capture rules read the saved settings, asked again whenever
// the held settings change: a save is sent before the render that asks, so the answer follows it.
export function useConsentNotice(settings: Settings | null): ConsentNotice | null {
  const [notice, setNotice] = useState<ConsentNotice | null>(null);
  const sequence = useRef(0);
  useEffect(() => {
    if (!settings) return;
    const mine = ++sequence.current;
    invokeCommand<ConsentNotice | null>('consent_notice')
      .then((answer) => {
        if (mine === sequence.current) setNotice(answer ?? null);
      })
      .catch(() => undefined);
  }, [settings]);
  return notice;
}
