import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { invokeCommand } from '../bridge/invoke';
import type { SessionView, Workspace } from '../bridge/records';
import { WorkspacePicker } from '../components/WorkspacePicker';
import { SetupFrame } from './SetupFrame';

type Props = {
  session: SessionView;
  onSelect: (id: string) => Promise<unknown>;
  onSignOut: () => void;
  signOutPending: boolean;
  signOutError: string;
};

// A signed-in account without a capture workspace picks one here.
export function WorkspaceChooser({ session, onSelect, onSignOut, signOutPending, signOutError }: Props) {
  const { t } = useTranslation('auth');
  const [workspaces, setWorkspaces] = useState<Workspace[]>(session.workspaces);
  const [loading, setLoading] = useState(session.workspaces.length === 0);
  const sessionCount = session.workspaces.length;

  const refresh = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await invokeCommand('refresh_capture_workspaces');
      setWorkspaces(Array.isArray(answer) ? answer : []);
    } catch {
      setWorkspaces([]);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    if (sessionCount === 0) void refresh();
  }, [sessionCount, refresh]);

  return (
    <SetupFrame>
      <div className="login-card">
        <h1 className="login-title">{t('workspace.title')}</h1>
        <p className="login-sub">{t('login.browserSync')}</p>
        {loading ? (
          <p className="muted" role="status">
            {t('workspace.loading')}
          </p>
        ) : workspaces.length > 0 ? (
          <WorkspacePicker workspaces={workspaces} current={null} onSelect={onSelect} />
        ) : (
          <div className="auth-form">
            <p className="muted">{t('workspace.unavailable')}</p>
            <button type="button" className="auth-btn" onClick={() => void refresh()}>
              {t('workspace.refresh')}
            </button>
          </div>
        )}
        {signOutError ? (
          <p className="login-error" role="alert">
            {signOutError}
          </p>
        ) : null}
        <button type="button" className="account-link" disabled={signOutPending} onClick={onSignOut}>
          {t('workspace.signOut')}
        </button>
      </div>
    </SetupFrame>
  );
}
