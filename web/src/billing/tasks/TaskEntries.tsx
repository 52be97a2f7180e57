import { useTranslation } from 'react-i18next';
import type { TimeEntry } from '../billingApi';
import { CardHead } from '../ScreenHead';
import { formatLogged, formatTimeOfDay } from './format';
import { UserText } from '../../components/UserText';

// Every time entry of a task, with its timer window and the invoice that billed it.
export function TaskEntries({ entries }: { entries: TimeEntry[] }) {
  const { t } = useTranslation('tasks');
  return (
    <div className="vemto-card vm-adminboard__table">
      <CardHead title={t('admin.detail.entries')} />
      {entries.length === 0 ? (
        <p className="muted vm-billing__empty">{t('admin.detail.noEntries')}</p>
      ) : (
        <table className="vm-tbl">
          <thead>
            <tr>
              <th>{t('col.day')}</th>
              <th>{t('admin.detail.col.member')}</th>
              <th className="r">{t('col.duration')}</th>
              <th>{t('admin.detail.col.when')}</th>
              <th>{t('admin.detail.col.invoice')}</th>
            </tr>
          </thead>
          <tbody>
            {entries.map((entry, i) => (
              <tr key={`${entry.id}#${i}`}>
                <td className="num">{entry.day}</td>
                <td>
                  <div className="vm-billing__name">
                    <UserText lines={2}>{entry.user_name}</UserText>
                  </div>
                  {entry.note ? (
                    <div className="muted vm-billing__second">
                      <UserText lines={3}>{entry.note}</UserText>
                    </div>
                  ) : null}
                </td>
                <td className="r num">{formatLogged(entry.duration_s)}</td>
                <td className="num">
                  {entry.started_at ? (
                    timerWindow(entry.started_at, entry.ended_at)
                  ) : (
                    <span className="muted">{t('admin.detail.manual')}</span>
                  )}
                </td>
                <td>
                  {entry.invoice_number ? (
                    <span className="pill pill-success">{entry.invoice_number}</span>
                  ) : (
                    <span className="muted">—</span>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

function timerWindow(startedAt: string, endedAt: string | null | undefined): string {
  const start = formatTimeOfDay(startedAt);
  return endedAt ? `${start}–${formatTimeOfDay(endedAt)}` : start;
}
