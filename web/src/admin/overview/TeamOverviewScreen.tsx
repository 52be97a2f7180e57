import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';
import { CameraIcon, ClockIcon, PeopleIcon, TargetIcon } from '../../components/icons';
import { StatTile } from '../../components/StatTile';
import { countChange, formatActiveTime, percentChange } from '../shared/adminFunctions';
import { BusinessLine } from '../shared/BusinessLine';
import { EditMemberDialog } from '../shared/EditMemberDialog';
import { RosterCard } from '../shared/RosterCard';
import { useRowLabels } from '../shared/rowLabels';
import { useRoster } from '../shared/useRoster';
import { WindowedBody } from '../shared/WindowedBody';
import { OverviewRow } from './OverviewRow';
import { rosterTotals } from './rosterTotals';
import { ActionsHeader } from '../../components/ActionsHeader';

type Props = {
  businessId: string;
  businessName: string;
  currentUserId?: string | null;
  onViewEmployee: (entry: RosterEntry) => void;
};

// Today's roster of the selected business with its totals; no polling.
export default function TeamOverviewScreen({ businessId, businessName, currentUserId, onViewEmployee }: Props) {
  const { t } = useTranslation('screens');
  const labels = useRowLabels();
  const { roster, error, reload } = useRoster(businessId);
  const [editing, setEditing] = useState<RosterEntry | null>(null);
  const totals = useMemo(() => rosterTotals(roster), [roster]);
  const recordedDelta = percentChange(totals.recorded, totals.yesterday);
  const shotsDelta = countChange(totals.shotsToday, totals.shotsYesterday);
  const today = t('dashboard.today');
  const employees = t('admin.employeeCount', { count: totals.count });

  return (
    <div className="vm-adminboard">
      <div>
        <h2 className="vm-adminboard__title">{t('admin.heading')}</h2>
        <BusinessLine name={businessName} employees={employees} />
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
          sub={employees}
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
      <RosterCard roster={roster} failed={error !== ''} onRetry={reload}>
        {(rows) => (
          <table>
            <thead>
              <tr>
                <th>{t('admin.employees')}</th>
                <th className="vm-adminboard__login">{t('admin.login')}</th>
                <th>{t('admin.lastSeen')}</th>
                <th style={{ textAlign: 'center' }}>{t('admin.colActive')}</th>
                <th style={{ textAlign: 'right' }}>{t('admin.focus')}</th>
                <ActionsHeader />
              </tr>
            </thead>
            <WindowedBody
              rows={rows}
              columns={6}
              row={(entry, index) => (
                <OverviewRow
                  key={entry.id}
                  entry={entry}
                  index={index}
                  labels={labels}
                  currentUserId={currentUserId}
                  onEdit={setEditing}
                  onView={onViewEmployee}
                />
              )}
            />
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
