import { useTranslation } from 'react-i18next';
import type { RosterEntry } from '../../bridge/records';
import { initialsOf, paletteOf, presenceOf } from './adminFunctions';

// The name cell of a roster row: avatar with initials and presence dot, the name, and "You".
export function MemberName({ entry, index, you }: { entry: RosterEntry; index: number; you: boolean }) {
  const { t } = useTranslation('screens');
  const colours = paletteOf(index);
  return (
    <div className="vm-adminboard__name">
      <span className="vm-adminboard__avatar" style={{ background: colours.bg, color: colours.fg }}>
        {initialsOf(entry.display_name)}
        <span className={`vm-adminboard__dot vm-adminboard__dot--${presenceOf(entry.last_seen)}`} />
      </span>
      <span className="vm-adminboard__label" title={entry.display_name}>
        {entry.display_name}
      </span>
      {you ? (
        <span className="vemto-badge" style={{ background: colours.bg, color: colours.fg }}>
          {t('admin.you')}
        </span>
      ) : null}
    </div>
  );
}

export const loginOf = (entry: { email: string; username: string }) => entry.email || entry.username;
