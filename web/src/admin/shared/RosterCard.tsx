import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';

// The card that holds a roster table: loading while the roster is unknown, a note when it is empty.
export function RosterCard({ roster, children }: { roster: RosterEntry[] | null; children: (roster: RosterEntry[]) => ReactNode }) {
  const { t } = useTranslation('screens');
  return (
    <div className="card vm-adminboard__table">
      {roster === null ? (
        <p className="muted vm-adminboard__msg vm-card-pad">{t('common:loading')}</p>
      ) : roster.length === 0 ? (
        <p className="muted vm-card-pad">{t('admin.empty')}</p>
      ) : (
        children(roster)
      )}
    </div>
  );
}
