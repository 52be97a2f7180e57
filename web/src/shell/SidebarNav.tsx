import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronRightIcon, MoreIcon } from '../components/icons';
import { COMPACT_MORE, type NavConditions, type NavId, navLayout } from './nav';
import { NavItem, UnreadBadge } from './NavItem';

type Props = {
  compact: boolean;
  conditions: NavConditions;
  current: NavId;
  unread: number;
  onPick: (id: NavId) => void;
};

export function SidebarNav({ compact, conditions, current, unread, onPick }: Props) {
  const { t } = useTranslation();
  const layout = navLayout(compact, conditions);
  const [moreOpen, setMoreOpen] = useState(false);
  const inMore = compact && COMPACT_MORE.includes(current);
  const nav = useRef<HTMLElement>(null);
  const shownItems = layout.kind === 'compact' ? [...layout.primary, ...layout.more, layout.last] : layout.groups.flatMap((g) => g.items);
  const listed = shownItems.join(' ');
  // The current item is in view (in a short window the list scrolls), with its group's label.
  useEffect(() => {
    if (nav.current) bringIntoView(nav.current);
  }, [current, listed, moreOpen]);
  useEffect(() => {
    if (inMore) setMoreOpen(true);
  }, [inMore]);

  const item = (id: NavId) => <NavItem key={id} id={id} current={current} unread={unread} onPick={onPick} />;

  if (layout.kind === 'compact') {
    return (
      <nav className="nav" ref={nav} aria-label={t('landmarks.sections')}>
        <div className="nav-group">
          {layout.primary.map(item)}
          <details
            className="employee-more"
            open={moreOpen}
            onToggle={(e) => setMoreOpen((e.currentTarget as HTMLDetailsElement).open)}
          >
            <summary className="nav-item">
              <MoreIcon className="nav-ic" />
              <span>{t('nav.More')}</span>
              {unread > 0 ? <UnreadBadge count={unread} /> : null}
              <ChevronRightIcon className="employee-more__chev" />
            </summary>
            <div className="employee-more__items">{layout.more.map(item)}</div>
          </details>
          {item(layout.last)}
        </div>
      </nav>
    );
  }
  return (
    <nav className="nav" ref={nav} aria-label={t('landmarks.sections')}>
      {layout.groups.map((group) => (
        <div key={group.key} className={`nav-group nav-group--${group.key}`}>
          {group.label ? <div className="nav-group__label">{t(group.label)}</div> : null}
          {group.items.map(item)}
        </div>
      ))}
    </nav>
  );
}

// The list's shades (32 px at a hidden end) must not cover what is brought into view.
const SHADE_PX = 32;

function bringIntoView(list: HTMLElement) {
  const item = list.querySelector<HTMLElement>('[aria-current="page"]');
  if (!item) return;
  const group = item.closest<HTMLElement>('.nav-group');
  const box = list.getBoundingClientRect();
  const room = box.height - 2 * SHADE_PX;
  const shown = (group && group.getBoundingClientRect().height <= room ? group : item).getBoundingClientRect();
  if (shown.top < box.top + SHADE_PX) list.scrollTop -= box.top + SHADE_PX - shown.top;
  else if (shown.bottom > box.bottom - SHADE_PX) list.scrollTop += shown.bottom - (box.bottom - SHADE_PX);
}
