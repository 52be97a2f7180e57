import type { ReactNode } from 'react';
import { useRowWindow } from './useRowWindow';

// A table body that draws only the rows near the view once the list is long; `row` renders one
// `<tr data-row={index}>`. Spacer rows keep the table's scroll height.
export function WindowedBody<T>({
  rows,
  columns,
  row,
}: {
  rows: readonly T[];
  columns: number;
  row: (item: T, index: number) => ReactNode;
}) {
  const view = useRowWindow<HTMLTableSectionElement>(rows.length);
  return (
    <tbody ref={view.ref} onFocus={view.onFocus} onBlur={view.onBlur}>
      {view.slots.map((slot) =>
        'row' in slot ? (
          row(rows[slot.row]!, slot.row)
        ) : (
          <tr key={slot.key} aria-hidden="true" className="vm-rows-spacer">
            <td colSpan={columns} style={{ height: slot.gap, padding: 0 }} />
          </tr>
        ),
      )}
    </tbody>
  );
}
