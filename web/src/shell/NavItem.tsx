import { useTranslation } from 'react-i18next';
import type { NavId } from './nav';
import { NAV_ICONS } from './navIcons';

type Props = { id: NavId; current: NavId; unread: number; onPick: (id: NavId) => void };

export function NavItem({ id, current, unread, onPick }: Props) {
  const { t } = useTranslation();
  const Icon = NAV_ICONS[id];
  const active = id === current;
  return (
    <button
      type="button"
      className={active ? 'nav-item active' : 'nav-item'}
      data-nav={id}
      aria-current={active ? 'page' : undefined}
      onClick={() => onPick(id)}
    >
      <Icon className="nav-ic" />
      <span>{t(`nav.${id}`)}</span>
      {id === 'WhatsNew' && unread > 0 ? <UnreadBadge count={unread} /> : null}
    </button>
  );
}

export function UnreadBadge({ count }: { count: number }) {
  const { t } = useTranslation();
  return (
    <span className="nav-badge num" title={t('feedback.mine.badge', { count })}>
      {count}
    </span>
  );
}
