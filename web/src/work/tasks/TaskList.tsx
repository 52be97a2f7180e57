import { useTranslation } from 'react-i18next';
import type { WorkTask } from '../records';
import { formatDuration } from './durations';
import { PlayIcon } from '../../components/icons';
import { UserText } from '../../components/UserText';
import { ActionsHeader } from '../../components/ActionsHeader';

type Props = {
  userId: string;
  rows: WorkTask[];
  showTeam: boolean;
  onShowTeam: (on: boolean) => void;
  startDisabled: boolean;
  onStart: (task: WorkTask) => void;
  onDone: (task: WorkTask) => void;
};

// My open tasks, or all open tasks with the team box on, with Start and Done.
export function TaskList(p: Props) {
  const { t } = useTranslation('tasks');
  return (
    <div className="card">
      <div className="vm-task-head">
        <h2 className="vm-panel__title" style={{ flex: 1 }}>{p.showTeam ? t('allOpen') : t('myTasks')}</h2>
        <label className="vm-task-check">
          <input type="checkbox" checked={p.showTeam} onChange={(e) => p.onShowTeam(e.target.checked)} />
          {t('showTeam')}
        </label>
      </div>
      {p.rows.length === 0 ? (
        <p className="muted">{t('noTasks')}</p>
      ) : (
        <table>
          <thead>
            <tr>
              <th>{t('col.task')}</th>
              <th>{t('col.project')}</th>
              <th style={{ textAlign: 'right' }}>{t('col.logged')}</th>
              <ActionsHeader />
            </tr>
          </thead>
          <tbody>
            {p.rows.map((task) => (
              <tr key={task.id} data-task={task.id}>
                <td>
                  <UserText lines={2}>{task.title}</UserText>
                  {task.assignee_id && task.assignee_id !== p.userId ? (
                    <div className="vm-task-sub">
                      <UserText lines={1}>{task.assignee_name ?? ''}</UserText>
                    </div>
                  ) : null}
                </td>
                <td>
                  {task.project_name ? <UserText lines={2}>{task.project_name}</UserText> : <span className="muted">{t('noProject')}</span>}
                </td>
                <td className="num" style={{ textAlign: 'right' }}>
                  {formatDuration(task.logged_s ?? 0)}
                </td>
                <td>
                  <div className="vm-task-actions">
                    <button
                      type="button"
                      disabled={p.startDisabled}
                      aria-label={t('rowAction.start', { task: task.title })}
                      data-focus-key={`start:${task.id}`}
                      data-focus-replaces={`stop:${task.id}`}
                      onClick={() => p.onStart(task)}
                    >
                      <PlayIcon width={12} height={12} /> {t('timer.start')}
                    </button>
                    {task.assignee_id === p.userId || task.created_by === p.userId ? (
                      <button type="button" aria-label={t('rowAction.done', { task: task.title })} onClick={() => p.onDone(task)}>
                        {t('markDone')}
                      </button>
                    ) : null}
                  </div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}
