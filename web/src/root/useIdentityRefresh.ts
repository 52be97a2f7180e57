import { useCallback, useEffect, useRef } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { CaptureManaged, SessionView, Settings } from '../bridge/records';
import { useNewestAnswer } from '../bridge/useNewestAnswer';
import { useProcessEvent } from '../bridge/useProcessEvent';

type Setters = {
  setSession: (update: (held: SessionView | null | undefined) => SessionView | null | undefined) => void;
  setPolicy: (policy: CaptureManaged | null) => void;
  setSettings: (settings: Settings) => void;
};

function sameIdentity(a: SessionView | null | undefined, userId: string, businessId: string | null) {
  return !!a && a.user_id === userId && (a.business_id ?? null) === businessId;
}

// Re-reads session, policy and settings while a workspace account is signed in: at once (with
// the policy applied first), on focus (also the workspace list) and on a policy change.
export function useIdentityRefresh(userId: string | null, businessId: string | null, localOnly: boolean, set: Setters) {
  const active = userId !== null && !localOnly;
  const newest = useNewestAnswer();
  const live = useRef(false);
  const setters = useRef(set);
  setters.current = set;

  const refresh = useCallback(
    async (apply: boolean) => {
      if (!userId) return;
      const ticket = newest.next();
      if (apply && businessId) await invokeCommand('apply_org_policy').catch(() => undefined);
      let answers: [SessionView | null, CaptureManaged, Settings];
      try {
        answers = await Promise.all([
          invokeCommand('current_session'),
          invokeCommand('capture_policy'),
          invokeCommand('get_settings'),
        ]);
      } catch {
        return;
      }
      if (!ticket.isNewest() || !live.current) return;
      const [fresh, policy, settings] = answers;
      setters.current.setPolicy(policy);
      setters.current.setSettings(settings);
      setters.current.setSession((held) => {
        if (!sameIdentity(held, userId, businessId)) return held;
        return sameIdentity(fresh, userId, businessId) ? held : fresh;
      });
    },
    [userId, businessId, newest],
  );

  useEffect(() => {
    if (!active) return;
    live.current = true;
    void refresh(true);
    return () => {
      live.current = false;
    };
    // restarted only when the identity or the mode changes
  }, [active, refresh]);

  useProcessEvent(
    'app-focused',
    () => {
      void refresh(true);
      invokeCommand('refresh_capture_workspaces')
        .then((workspaces) => {
          if (!Array.isArray(workspaces) || !live.current) return;
          setters.current.setSession((held) =>
            held && sameIdentity(held, userId ?? '', businessId) ? { ...held, workspaces } : held,
          );
        })
        .catch(() => undefined);
    },
    active,
  );
  useProcessEvent('capture-policy-updated', () => void refresh(false), active);
}
