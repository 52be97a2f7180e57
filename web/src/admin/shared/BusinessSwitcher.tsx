import { useTranslation } from 'react-i18next';
import type { OwnerBusiness } from '../../bridge/records';
import { CheckIcon, UpDownIcon } from '../../components/icons';
import { usePopupList } from '../../components/usePopupList';
import { initialsOf } from './adminFunctions';
import { shownText } from '../../format/isolate';

type Props = { businesses: OwnerBusiness[]; bizId: string | null | undefined; onSelect: (id: string) => void };

// The header's chooser of the administered business; nothing when the selection is not listed.
export function BusinessSwitcher({ businesses, bizId, onSelect }: Props) {
  const { t } = useTranslation('screens');
  const selectedIndex = businesses.findIndex((b) => b.id === bizId);
  const menu = usePopupList({
    count: businesses.length,
    selected: selectedIndex,
    onPick: (index) => onSelect(businesses[index]!.id),
  });

  const selected = businesses[selectedIndex];
  if (!selected) return null;
  return (
    <div className="vm-adshell" ref={menu.box}>
      <button {...menu.triggerProps} type="button" className="vm-adshell__btn" aria-haspopup="menu">
        <span className="vm-adshell__initial">{initialsOf(selected.name)}</span>
        <bdi className="vm-adshell__name">{shownText(selected.name)}</bdi>
        <UpDownIcon width={14} height={14} />
      </button>
      {menu.open ? (
        <div {...menu.listProps} className="vm-adshell__menu" role="menu" aria-label={t('admin.businesses')}>
          {businesses.map((b, index) => {
            const classes = ['vm-adshell__opt', b.id === selected.id ? 'active' : '', index === menu.focused ? 'is-focused' : ''];
            return (
              <button
                key={b.id}
                {...menu.optionProps(index)}
                type="button"
                role="menuitemradio"
                aria-checked={b.id === selected.id}
                className={classes.filter(Boolean).join(' ')}
              >
                <span className="vm-adshell__initial">{initialsOf(b.name)}</span>
                <bdi className="vm-adshell__name">{shownText(b.name)}</bdi>
                {b.id === selected.id ? <CheckIcon width={14} height={14} /> : null}
              </button>
            );
          })}
        </div>
      ) : null}
    </div>
  );
}
