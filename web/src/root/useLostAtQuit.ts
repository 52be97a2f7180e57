import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import { recall, remember } from '../bridge/pageMemory';
import type { LostAtQuit } from '../bridge/records';

// Kept in the page memory once the person closed the notice, so a page built again does not show it.
const DISMISSED = 'lost-at-quit-dismissed';

// What the last quit could not keep, asked once the page is ready; shown until the person closes it.
export function useLostAtQuit(ready: boolean) {
  const [lost, setLost] = useState<LostAtQuit | null>(null);
  const [dismissed, setDismissed] = useState(false);
  useEffect(() => {
    if (!ready || recall(DISMISSED) === true) return;
    let active = true;
    invokeCommand('recording_lost_at_quit')
      .then((answer) => {
        if (active) setLost(answer);
      })
      .catch(() => undefined);
    return () => {
      active = false;
    };
  }, [ready]);
  return {
    lost: dismissed || recall(DISMISSED) === true ? null : lost,
    dismiss: () => {
      setDismissed(true);
      remember(DISMISSED, true);
    },
  };
}
