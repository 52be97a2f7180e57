import { useEffect } from 'react';
import { closeWebAnalytics, openWebAnalytics } from '../analytics/gate';
import { setReportingAllowed } from '../bridge/errorReporting';
import { invokeCommand } from '../bridge/invoke';

// Opens the page's error reports (and the web-analytics frame) only for a workspace identity
// whose process allows telemetry; closed first on every change of identity or mode.
export function useReportingGate(userId: string | null, businessId: string | null, localOnly: boolean) {
  useEffect(() => {
    setReportingAllowed(false);
    closeWebAnalytics();
    if (!businessId || localOnly) return;
    let current = true;
    invokeCommand('telemetry_enabled')
      .then((allowed) => {
        if (!current || allowed !== true) return;
        setReportingAllowed(true);
        openWebAnalytics();
      })
      .catch(() => undefined);
    return () => {
      current = false;
      setReportingAllowed(false);
      closeWebAnalytics();
    };
  }, [userId, businessId, localOnly]);
}
