import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';
import { CameraIcon, ClockIcon, PeopleIcon } from '../../components/icons';
import { StatTile } from '../../components/StatTile';
import {
  countChange,
  focusColor,
  formatActiveTime,
  formatRelativeTime,
  percentChange,
} from '../shared/adminFunctions';
import { TargetIcon } from '../shared/adminIcons';
import { EditMemberDialog } from '../shared/EditMemberDialog';
import { MemberActions } from '../shared/MemberActions';
import { RosterCard } from '../shared/RosterCard';
import { loginOf, MemberName } from '../shared/MemberName';
import { useRoster } from '../shared/useRoster';
import { rosterTotals } from './rosterTotals';

type Props = {
  businessId: string;
  businessName: string;
  currentUserId?: string | null;
  onViewEmployee: (entry: RosterEntry) => void;
};

// Today's roster of the selected business with its totals; no polling.
export default function TeamOverviewScreen({ businessId, businessName, currentUserId, onViewEmployee }: Props) {
  const { t, i18n } = useTranslation('screens');
  const { roster, error, reload } = useRoster(businessId);
  const [editing, setEditing] = useState<RosterEntry | null>(null);
  const totals = rosterTotals(roster);
  const recordedDelta = percentChange(totals.recorded, totals.yesterday);
  const shotsDelta = countChange(totals.shotsToday, totals.shotsYesterday);
  const today = t('dashboard.today');
  const employeesWord = t('admin.employees').toLowerCase();

  return (
    <div className="vm-adminboard">
      <div>
        <h2 className="vm-adminboard__title">{t('admin.heading')}</h2>
        <p className="muted">
          {businessName} · {totals.count} {employeesWord}
        </p>
      </div>
      {error ? (
        <div className="auth-err" role="alert">
          {error}
        </div>
      ) : null}
      <div className="vm-adminboard__stats">
        <StatTile
          focal
          icon={<ClockIcon />}
          label={t('admin.recorded')}
          value={formatActiveTime(totals.recorded)}
          delta={recordedDelta?.text}
          deltaDir={recordedDelta?.dir ?? 'none'}
          sub={totals.yesterday > 0 ? t('dashboard.vsYesterday') : today}
        />
        <StatTile
          icon={<PeopleIcon />}
          label={t('admin.activeToday')}
          value={`${totals.present} / ${totals.count}`}
          sub={`${totals.count} ${employeesWord}`}
        />
        <StatTile
          icon={<TargetIcon />}
          label={t('admin.avgFocus')}
          value={totals.avgFocus === null ? '—' : `${totals.avgFocus}%`}
          sub={today}
        />
        <StatTile
          icon={<CameraIcon />}
          label={t('admin.screenshots')}
          value={totals.shotsToday}
          delta={shotsDelta?.text}
          deltaDir={shotsDelta?.dir ?? 'none'}
          sub={today}
        />
      </div>
      <RosterCard roster={roster}>
        {(rows) => (
          <table>
            <thead>
              <tr>
                <th>{t('admin.employees')}</th>
                <th>{t('admin.login')}</th>
                <th>{t('admin.lastSeen')}</th>
                <th style={{ textAlign: 'center' }}>{t('admin.colActive')}</th>
                <th style={{ textAlign: 'right' }}>{t('admin.focus')}</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {rows.map((entry, index) => (
                <tr key={entry.id}>
                  <td>
                    <MemberName entry={entry} index={index} youLabel={entry.id === currentUserId ? t('admin.you') : undefined} />
                  </td>
                  <td>{loginOf(entry)}</td>
                  <td>{formatRelativeTime(entry.last_seen, i18n.language, t('admin.never'))}</td>
                  <td className="num" style={{ textAlign: 'center' }}>
                    {formatActiveTime(entry.active_today_s ?? 0)}
                  </td>
                  <td style={{ textAlign: 'right' }}>
                    {typeof entry.focus_pct_today === 'number' ? (
                      <span className="vm-adminboard__focus" style={{ color: focusColor(entry.focus_pct_today) }}>
                        {entry.focus_pct_today}%
                      </span>
                    ) : (
                      <span className="vm-adminboard__focus muted">—</span>
                    )}
                  </td>
                  <td>
                    <MemberActions entry={entry} currentUserId={currentUserId} onEdit={setEditing} onView={onViewEmployee} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </RosterCard>
      {editing ? (
        <EditMemberDialog
          businessId={businessId}
          employee={editing}
          onClose={() => setEditing(null)}
          onDone={() => {
            setEditing(null);
            reload();
          }}
        />
      ) : null}
    </div>
  );
}
