import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';

type Props = {
  roster: RosterEntry[] | null;
  // The last load failed: its text is shown above the card, which then offers another try.
  failed: boolean;
  onRetry: () => void;
  children: (roster: RosterEntry[]) => ReactNode;
};

// The card that holds a roster table: loading while the roster is unknown, a note when it is empty.
export function RosterCard({ roster, failed, onRetry, children }: Props) {
  const { t } = useTranslation('screens');
  return (
    <div className="card vm-adminboard__table">
      {roster === null && failed ? (
        <p className="vm-card-pad">
          <button type="button" className="vemto-btn vemto-btn--secondary" onClick={onRetry}>
            {t('teams.retry')}
          </button>
        </p>
      ) : roster === null ? (
        <p className="muted vm-adminboard__msg vm-card-pad">{t('common:loading')}</p>
      ) : roster.length === 0 ? (
        <p className="muted vm-card-pad">{t('admin.empty')}</p>
      ) : (
        children(roster)
      )}
    </div>
  );
}
