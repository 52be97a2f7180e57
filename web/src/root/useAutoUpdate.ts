import { useEffect } from 'react';
import { autoUpdateCheck } from '../bridge/updater';

// The automatic update check: once at start, and whenever the window comes back (the check
// itself keeps the spacing between two checks).
export function useAutoUpdate() {
  useEffect(() => {
    const run = () => void autoUpdateCheck();
    const onVisibility = () => {
      if (document.visibilityState === 'visible') run();
    };
    run();
    window.addEventListener('focus', run);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('focus', run);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, []);
}
