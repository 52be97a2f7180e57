import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';
import { EmployeeDetailView } from '../detail/EmployeeDetailView';
import { PlusIcon } from '../../components/icons';
import { BusinessLine } from '../shared/BusinessLine';
import { EditMemberDialog } from '../shared/EditMemberDialog';
import { RosterCard } from '../shared/RosterCard';
import { useRowLabels } from '../shared/rowLabels';
import { useRoster } from '../shared/useRoster';
import { WindowedBody } from '../shared/WindowedBody';
import { AddMemberDialog } from './AddMemberDialog';
import { MembersRow } from './MembersRow';
import { ActionsHeader } from '../../components/ActionsHeader';

type Props = {
  businessId: string;
  businessName: string;
  currentUserId?: string | null;
  detail: RosterEntry | null;
  onView: (entry: RosterEntry | null) => void;
};

// The people of the business with their roles; the chosen one's reports open in place.
export default function MembersScreen({ businessId, businessName, currentUserId, detail, onView }: Props) {
  const { t } = useTranslation('screens');
  const { roster, error, reload } = useRoster(businessId);
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<RosterEntry | null>(null);
  const labels = useRowLabels();

  if (detail) {
    return (
      <EmployeeDetailView
        key={`${businessId}|${detail.id}`}
        businessId={businessId}
        employee={detail}
        currentUserId={currentUserId}
        onBack={() => onView(null)}
      />
    );
  }

  return (
    <div className="vm-adminboard vm-members">
      <div className="vm-members__head">
        <div className="vm-members__heading">
          <h2 className="vm-adminboard__title">{t('common:nav.Members')}</h2>
          <BusinessLine name={businessName} employees={t('admin.employeeCount', { count: roster?.length ?? 0 })} />
        </div>
        <button type="button" className="vemto-btn vemto-btn--primary vm-members__add" onClick={() => setAdding(true)}>
          <PlusIcon width={16} height={16} /> {t('admin.addMember')}
        </button>
      </div>
      {error ? (
        <div className="auth-err" role="alert">
          {error}
        </div>
      ) : null}
      <RosterCard roster={roster} failed={error !== ''} onRetry={reload}>
        {(rows) => (
          <table>
            <thead>
              <tr>
                <th>{t('admin.employees')}</th>
                <th className="vm-adminboard__login">{t('admin.login')}</th>
                <th>{t('admin.role')}</th>
                <ActionsHeader />
              </tr>
            </thead>
            <WindowedBody
              rows={rows}
              columns={4}
              row={(entry, index) => (
                <MembersRow
                  key={entry.id}
                  entry={entry}
                  index={index}
                  labels={labels}
                  currentUserId={currentUserId}
                  onEdit={setEditing}
                  onView={onView}
                />
              )}
            />
          </table>
        )}
      </RosterCard>
      {adding ? (
        <AddMemberDialog
          businessId={businessId}
          onClose={(created) => {
            setAdding(false);
            if (created) reload();
          }}
        />
      ) : null}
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
