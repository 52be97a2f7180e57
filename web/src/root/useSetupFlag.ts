import { useEffect, useRef } from 'react';
import { invokeCommand } from '../bridge/invoke';

// Tells the process when the interface is in setup: once when loaded, then on every change.
export function useSetupFlag(loaded: boolean, inSetup: boolean) {
  const sent = useRef<boolean | null>(null);
  useEffect(() => {
    if (!loaded || sent.current === inSetup) return;
    sent.current = inSetup;
    invokeCommand('set_in_setup', { inSetup }).catch(() => undefined);
  }, [loaded, inSetup]);
}
