import { useTranslation } from 'react-i18next';

// The header of a table's column of row buttons: no visible words, a name for screen readers.
export function ActionsHeader() {
  const { t } = useTranslation('common');
  return (
    <th>
      <span className="visually-hidden">{t('landmarks.actionsColumn')}</span>
    </th>
  );
}
