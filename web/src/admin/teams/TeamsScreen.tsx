import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { type ShownFailure, failureMessage } from '../../bridge/failureMessage';
import { invokeCommand } from '../../bridge/invoke';
import type { WorkspaceTeam, WorkspaceTeamMember } from '../../bridge/records';
import { currentLanguage } from '../../i18n';
import { useConfirm } from '../../components/confirm/useConfirm';
import { FailureNotice } from '../../components/FailureNotice';
import { PlusIcon } from '../../components/icons';
import { loadTeamMembers } from './loadTeamMembers';
import { TeamEditorDialog } from './TeamEditorDialog';
import { sortTeams } from './teamRules';
import { UserText } from '../../components/UserText';

type Props = { businessId: string; businessName: string };
type Data = { teams: WorkspaceTeam[]; candidates: WorkspaceTeamMember[] };
type Editor = { team: WorkspaceTeam | null } | null;

// A fresh screen per business, so nothing of one business lingers under another's name.
export default function TeamsScreen(props: Props) {
  return <TeamsOfBusiness key={props.businessId} {...props} />;
}

function TeamsOfBusiness({ businessId, businessName }: Props) {
  const { t } = useTranslation('screens');
  const [data, setData] = useState<Data | null>(null);
  const [failed, setFailed] = useState(false);
  const [reloads, setReloads] = useState(0);
  const [editor, setEditor] = useState<Editor>(null);
  const [deleting, setDeleting] = useState(false);
  const [notice, setNotice] = useState('');
  const [error, setError] = useState<ShownFailure | null>(null);
  const [confirmation, confirm] = useConfirm();

  useEffect(() => {
    if (!businessId) return;
    let current = true;
    Promise.all([invokeCommand('admin_list_teams', { businessId }), loadTeamMembers(businessId)])
      .then(([teams, candidates]) => {
        if (current) setData({ teams: Array.isArray(teams) ? teams : [], candidates });
      })
      .catch(() => {
        if (current) setFailed(true);
      });
    return () => {
      current = false;
    };
  }, [businessId, reloads]);

  if (!businessId) {
    return (
      <div className="vm-adminboard">
        <h2 className="vm-adminboard__title">{t('common:nav.Teams')}</h2>
        <p className="muted">{t('teams.noWorkspace')}</p>
      </div>
    );
  }

  const open = (team: WorkspaceTeam | null) => {
    setNotice('');
    setError(null);
    setEditor({ team });
  };

  const remove = async (team: WorkspaceTeam) => {
    if (deleting) return;
    const confirmed = await confirm({
      title: t('common:confirm.deleteTeam.title', { team: team.name }),
      sentence: t('common:confirm.deleteTeam.sentence'),
      action: t('common:confirm.deleteTeam.action'),
    });
    if (!confirmed) return;
    setNotice('');
    setError(null);
    setDeleting(true);
    try {
      await invokeCommand('admin_delete_team', { businessId, teamId: team.id });
      setData((d) => d && { ...d, teams: d.teams.filter((x) => x.id !== team.id) });
      setNotice(t('teams.deleted'));
    } catch (failure) {
      setError(failureMessage(t, 'teamDelete', failure));
    } finally {
      setDeleting(false);
    }
  };

  const refreshMembers = async () => {
    const candidates = await loadTeamMembers(businessId);
    setData((d) => d && { ...d, candidates });
    return candidates;
  };

  const busy = deleting || editor !== null;
  const teams = data ? sortTeams(data.teams, currentLanguage()) : [];
  const grouped = (n: number) => n.toLocaleString(currentLanguage());

  return (
    <div className="vm-adminboard vm-teams">
      <div className="vm-members__head">
        <div>
          <h2 className="vm-adminboard__title">{t('common:nav.Teams')}</h2>
          {businessName ? (
            <p className="muted">
              <UserText lines={1}>{businessName}</UserText>
            </p>
          ) : null}
        </div>
        {data ? (
          <button type="button" className="vemto-btn vemto-btn--primary" disabled={busy} onClick={() => open(null)}>
            <PlusIcon width={16} height={16} /> {t('teams.create')}
          </button>
        ) : null}
      </div>
      {notice ? (
        <p className="muted" role="status">
          {notice}
        </p>
      ) : null}
      {error ? <FailureNotice failure={error} /> : null}
      {failed ? (
        <div className="vm-teams__failed">
          <div className="auth-err" role="alert">
            {t('teams.loadError')}
          </div>
          <button
            type="button"
            className="vemto-btn vemto-btn--secondary"
            onClick={() => {
              setFailed(false);
              setReloads((n) => n + 1);
            }}
          >
            {t('teams.retry')}
          </button>
        </div>
      ) : null}
      {!data && !failed ? (
        <p className="muted" role="status">
          {t('tasks:loading')}
        </p>
      ) : null}
      {data && teams.length === 0 ? <p className="muted">{t('teams.empty')}</p> : null}
      {teams.length > 0 ? (
        <div className="card vm-adminboard__table">
          <table aria-label={t('common:nav.Teams')}>
            <thead>
              <tr>
                <th>{t('teams.name')}</th>
                <th>{t('teams.members')}</th>
                <th style={{ textAlign: 'right' }}>{t('teams.actions')}</th>
              </tr>
            </thead>
            <tbody>
              {teams.map((team) => (
                <tr key={team.id}>
                  <td>
                    <UserText lines={2}>{team.name}</UserText>
                  </td>
                  <td className="num">{grouped(team.member_ids.length)}</td>
                  <td>
                    <div className="vm-adminboard__actions" style={{ justifyContent: 'flex-end' }}>
                      <button
                        type="button"
                        className="vm-adminboard__view"
                        aria-label={`${t('tasks:edit')} · ${team.name}`}
                        disabled={busy}
                        onClick={() => open(team)}
                      >
                        {t('tasks:edit')}
                      </button>
                      <button
                        type="button"
                        className="vm-adminboard__view vm-members__remove"
                        aria-label={`${t('tasks:delete')} · ${team.name}`}
                        disabled={busy}
                        onClick={() => void remove(team)}
                      >
                        {t('tasks:delete')}
                      </button>
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      ) : null}
      {editor && data ? (
        <TeamEditorDialog
          businessId={businessId}
          team={editor.team}
          candidates={data.candidates}
          refreshMembers={refreshMembers}
          onClose={() => setEditor(null)}
          onSaved={(saved) => {
            setData((d) => d && { ...d, teams: [...d.teams.filter((x) => x.id !== saved.id), saved] });
            setEditor(null);
            setNotice(t('teams.saved'));
          }}
        />
      ) : null}
      {confirmation}
    </div>
  );
}
