import { useState } from 'react';
import { closeWebAnalytics } from '../analytics/gate';
import { setReportingAllowed } from '../bridge/errorReporting';
import { invokeCommand } from '../bridge/invoke';
import type { CaptureManaged, SessionView } from '../bridge/records';
import type { NavId } from '../shell/nav';
import type { TaskTimer } from '../work/timer/useTaskTimer';

type Inputs = {
  tt: TaskTimer;
  setSession: (session: SessionView | null) => void;
  setPolicy: (policy: CaptureManaged | null) => void;
  setChosen: (id: NavId | null) => void;
};

// Choosing the tracking workspace and signing out: a running task timer stops first, and a sign-out
// that fails says so and keeps the session.
export function useAccountActions({ tt, setSession, setPolicy, setChosen }: Inputs) {
  const [signOutPending, setSignOutPending] = useState(false);
  const [signOutFailed, setSignOutFailed] = useState(false);

  const selectWorkspace = async (id: string) => {
    tt.closePermissions();
    const next = await invokeCommand('select_capture_workspace', { businessId: id });
    setPolicy(null);
    setSession(next);
  };

  const signOut = async () => {
    tt.closePermissions();
    setSignOutPending(true);
    setSignOutFailed(false);
    setReportingAllowed(false);
    closeWebAnalytics();
    try {
      if (tt.timer && !(await tt.stop())) throw new Error('the task timer did not stop');
      await invokeCommand('logout');
      setSession(null);
      setPolicy(null);
      setChosen(null);
    } catch {
      setSignOutFailed(true);
    } finally {
      setSignOutPending(false);
    }
  };

  return { selectWorkspace, signOut: () => void signOut(), signOutPending, signOutFailed };
}
