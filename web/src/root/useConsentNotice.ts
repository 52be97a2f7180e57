import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { ConsentNotice, Settings } from '../bridge/records';
import { useNewestAnswer } from '../bridge/useNewestAnswer';

// The consent notices as the process's capture rules read the saved settings, asked again whenever
// the held settings change: a save is sent before the render that asks, so the answer follows it.
export function useConsentNotice(settings: Settings | null): ConsentNotice | null {
  const [notice, setNotice] = useState<ConsentNotice | null>(null);
  const newest = useNewestAnswer();
  useEffect(() => {
    if (!settings) return;
    const ticket = newest.next();
    invokeCommand('consent_notice')
      .then((answer) => {
        if (ticket.isNewest()) setNotice(answer ?? null);
      })
      .catch(() => undefined);
  }, [settings, newest]);
  return notice;
}
