import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';
import { EmployeeDetailView } from '../detail/EmployeeDetailView';
import { canEditMember, paletteOf } from '../shared/adminFunctions';
import { PlusIcon } from '../../components/icons';
import { PencilIcon } from '../shared/adminIcons';
import { EditMemberDialog } from '../shared/EditMemberDialog';
import { loginOf, MemberName } from '../shared/MemberName';
import { useRoster } from '../shared/useRoster';
import { AddMemberDialog } from './AddMemberDialog';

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
  const roleLabel = (role: string) =>
    role === 'admin' ? t('common:nav.Admin') : role === 'owner' ? t('admin.roleOwner') : t('admin.roleEmployee');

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
        <div>
          <h2 className="vm-adminboard__title">{t('common:nav.Members')}</h2>
          <p className="muted">
            {businessName} · {roster?.length ?? 0} {t('admin.employees').toLowerCase()}
          </p>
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
      <div className="card vm-adminboard__table">
        {roster === null ? (
          <p className="muted vm-adminboard__msg vm-card-pad">{t('common:loading')}</p>
        ) : roster.length === 0 ? (
          <p className="muted vm-card-pad">{t('admin.empty')}</p>
        ) : (
          <table>
            <thead>
              <tr>
                <th>{t('admin.employees')}</th>
                <th>{t('admin.login')}</th>
                <th>{t('admin.role')}</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {roster.map((entry, index) => {
                const colours = paletteOf(index);
                return (
                  <tr key={entry.id}>
                    <td>
                      <MemberName entry={entry} index={index} youLabel={entry.id === currentUserId ? t('admin.you') : undefined} />
                    </td>
                    <td>{loginOf(entry)}</td>
                    <td>
                      <span className="vemto-badge" style={{ background: colours.bg, color: colours.fg }}>
                        {roleLabel(entry.role)}
                      </span>
                    </td>
                    <td>
                      <div className="vm-adminboard__actions" style={{ justifyContent: 'flex-end' }}>
                        {canEditMember(entry, currentUserId) ? (
                          <button type="button" className="vm-adminboard__view" onClick={() => setEditing(entry)}>
                            <PencilIcon width={13} height={13} /> {t('admin.memberEdit')}
                          </button>
                        ) : null}
                        <button type="button" className="vm-adminboard__view" onClick={() => onView(entry)}>
                          {t('admin.view')} <span aria-hidden="true">→</span>
                        </button>
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </div>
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
