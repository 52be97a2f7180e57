import { useTranslation } from 'react-i18next';
import type { TimeEntry } from '../records';
import { formatDuration } from './durations';
import { isolateText } from '../../format/isolate';
import { UserText } from '../../components/UserText';
import { ActionsHeader } from '../../components/ActionsHeader';

// This week's entries; billed ones cannot be edited here.
export function WeekCard({ entries, onEdit }: { entries: TimeEntry[]; onEdit: (entry: TimeEntry) => void }) {
  const { t } = useTranslation('tasks');
  return (
    <div className="card">
      <h2 className="vm-panel__title">{t('thisWeek')}</h2>
      {entries.length === 0 ? (
        <p className="muted">{t('noTime')}</p>
      ) : (
        <table>
          <thead>
            <tr>
              <th>{t('col.day')}</th>
              <th>{t('col.task')}</th>
              <th style={{ textAlign: 'right' }}>{t('col.duration')}</th>
              <ActionsHeader />
            </tr>
          </thead>
          <tbody>
            {entries.map((entry) => {
              const sub = [entry.project_name, entry.note, entry.source === 'timer' ? t('fromTimer') : '']
                .filter((part) => part)
                .map((part) => isolateText(part!))
                .join(' · ');
              return (
                <tr key={entry.id} data-entry={entry.id}>
                  <td className="num">{entry.day}</td>
                  <td>
                    <UserText lines={2}>{entry.task_title ?? ''}</UserText>
                    {sub ? (
                      <div className="vm-task-sub">
                        <UserText lines={2}>{sub}</UserText>
                      </div>
                    ) : null}
                  </td>
                  <td className="num" style={{ textAlign: 'right' }}>
                    {formatDuration(entry.duration_s ?? 0)}
                  </td>
                  <td>
                    {entry.invoice_id ? (
                      <span className="pill pill-success">{t('billed')}</span>
                    ) : (
                      <div className="vm-task-actions">
                        <button
                          type="button"
                          aria-label={t('rowAction.editEntry', { task: entry.task_title ?? '', day: entry.day })}
                          onClick={() => onEdit(entry)}
                        >
                          {t('edit')}
                        </button>
                      </div>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
