import { useTranslation } from 'react-i18next';
import { isString, useRemembered } from '../bridge/pageMemory';
import type { PrivacyAppCategory } from '../bridge/records';
import { CloseIcon } from '../components/icons';
import { useModal } from '../components/useModal';
import { useOverlayDismiss } from '../components/useOverlayDismiss';
import { customEntries, holds, toggled, withAll, withTyped, without } from './skipList';
import { UserText } from '../components/UserText';

type Props = {
  list: string[];
  categories: PrivacyAppCategory[];
  onSave: (list: string[]) => void;
  onClose: () => void;
};

// The screenshot skip list: typed names, custom entries and the service's privacy-app categories.
export function SkipListDialog({ list, categories, onSave, onClose }: Props) {
  const { t } = useTranslation('settings');
  const [typed, setTyped] = useRemembered('settings.skip-list-typed', () => '', isString);
  const dialog = useModal<HTMLDivElement>({ onCancel: onClose });
  const overlay = useOverlayDismiss(onClose);
  const save = (next: string[] | null) => {
    if (next) onSave(next);
  };
  const add = () => {
    save(withTyped(list, typed));
    setTyped('');
  };
  const custom = customEntries(list, categories);

  return (
    <div className="vm-skip-overlay" {...overlay}>
      <div ref={dialog} className="vm-skip" role="dialog" aria-modal="true" aria-labelledby="vm-skip-title">
        <div className="vm-skip__head">
          <h3 id="vm-skip-title" className="vm-skip__title">
            {t('skipAppsModalTitle')}
          </h3>
          <button type="button" className="vemto-dlg__close" aria-label={t('common:messages.close')} onClick={onClose}>
            <CloseIcon />
          </button>
        </div>
        <p className="vm-row__desc">{t('skipAppsDesc')}</p>
        <div className="vm-skip__add">
          <div className="vemto-input">
            <input
              value={typed}
              placeholder={t('skipAppsPlaceholder')}
              aria-label={t('skipAppsPlaceholder')}
              onChange={(e) => setTyped(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') add();
              }}
            />
          </div>
          <button type="button" className="vemto-btn vemto-btn--primary" disabled={!typed.trim()} onClick={add}>
            {t('skipAppsAdd')}
          </button>
        </div>
        {custom.length ? (
          <div className="vm-skip__group">
            <div className="vm-skip__cat">{t('skipAppsCustom')}</div>
            <div className="vm-flex">
              {custom.map((name) => (
                <span key={name} className="vemto-badge vemto-badge--positive">
                  <UserText lines={1}>{name}</UserText>
                  <button
                    type="button"
                    className="vm-skip__remove"
                    aria-label={t('skipAppsRemove', { name })}
                    onClick={() => onSave(without(list, [name]))}
                  >
                    ×
                  </button>
                </span>
              ))}
            </div>
          </div>
        ) : null}
        {categories.map((category) => (
          <CategoryBlock key={category.key} category={category} list={list} onSave={save} />
        ))}
        <div className="vm-skip__foot">
          <button type="button" className="vemto-btn vemto-btn--primary" onClick={onClose}>
            {t('skipAppsDone')}
          </button>
        </div>
      </div>
    </div>
  );
}

type BlockProps = { category: PrivacyAppCategory; list: string[]; onSave: (list: string[] | null) => void };

function CategoryBlock({ category, list, onSave }: BlockProps) {
  const { t } = useTranslation('settings');
  const onList = category.apps.filter((app) => holds(list, app)).length;
  const heading = `skipAppsCat${category.key}`;
  return (
    <div className="vm-skip__group">
      <div className="vm-skip__cathead">
        <span className="vm-skip__cat">
          {t(heading, { defaultValue: heading })} ({onList}/{category.apps.length})
        </span>
        {onList < category.apps.length ? (
          <button type="button" className="vemto-btn vemto-btn--sm vemto-btn--ghost" onClick={() => onSave(withAll(list, category.apps))}>
            {t('skipAppsAddAll')}
          </button>
        ) : null}
        {onList > 0 ? (
          <button
            type="button"
            className="vemto-btn vemto-btn--sm vemto-btn--ghost"
            onClick={() => onSave(without(list, category.apps))}
          >
            {t('skipAppsRemoveAll')}
          </button>
        ) : null}
      </div>
      <div className="vm-flex">
        {category.apps.map((app) => {
          const on = holds(list, app);
          return (
            <button
              key={app}
              type="button"
              role="checkbox"
              aria-checked={on}
              className={on ? 'vm-skip__chip vm-skip__chip--on' : 'vm-skip__chip'}
              onClick={() => onSave(toggled(list, app))}
            >
              {on ? '✓ ' : '+ '}
              {app}
            </button>
          );
        })}
      </div>
    </div>
  );
}
