import { useState } from 'react';
import { isWindowsUserAgent } from '../bridge/platform';
import type { CaptureManaged } from '../bridge/records';
import { derive, hasBusiness } from './derive';
import { useAdminBusinesses } from './useAdminBusinesses';
import { useConsentNotice } from './useConsentNotice';
import { usePageLoad } from './usePageLoad';
import { useTrackingState } from './useTrackingState';
import { useTaskTimer } from '../work/timer/useTaskTimer';

// What the root decides from: the loaded session and settings, the workspace policy, the
// administered businesses, the tracking state, the task timer, and what follows from them all
// (`d`, null until the settings are known).
export function useRootModel() {
  const load = usePageLoad();
  const { session, settings, loaded } = load;
  const [policy, setPolicy] = useState<CaptureManaged | null>(null);
  const userId = session?.user_id ?? null;
  const businessId = hasBusiness(session ?? null) ? session!.business_id : null;
  const localOnly = settings?.local_only === true;
  const admin = useAdminBusinesses(session);
  const [trackingState, setTrackingState] = useTrackingState(loaded && (businessId !== null || localOnly));
  const timerEnabled =
    businessId !== null &&
    settings?.local_only === false &&
    settings.onboarding_completed === true &&
    session?.workspaces.find((w) => w.id === businessId)?.kind !== 'family';
  const tt = useTaskTimer({
    identity: session?.email || session?.username || '',
    enabled: loaded && timerEnabled,
    businessId,
    userId: userId ?? '',
  });
  const consent = useConsentNotice(settings);
  const d = settings
    ? derive({
        session: session ?? null,
        settings,
        adminBusinessCount: admin.businesses.length,
        timerRunning: tt.timer !== null,
        workContextRole: tt.ctx?.role ?? null,
        trackingState,
        consent,
        isWindows: isWindowsUserAgent,
      })
    : null;
  return { ...load, policy, setPolicy, userId, businessId, localOnly, admin, trackingState, setTrackingState, tt, d };
}
